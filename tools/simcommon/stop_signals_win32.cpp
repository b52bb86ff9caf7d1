/*
 * Turns console events into one event object that the returned function waits on.
 */
#include <windows.h>

#include <stdexcept>

#include "stop_signals.hpp"

namespace varlo::sim {
namespace {

HANDLE stopRequested = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
  ::SetEvent(stopRequested);
  return TRUE;
}

}  // namespace

std::function<void()> takeStopRequests() {
  // Manual reset: once set it stays set, so a stop before the wait isn't lost.
  stopRequested = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stopRequested || !::SetConsoleCtrlHandler(onConsoleEvent, TRUE)) {
    throw std::runtime_error("unable to take the console's stop requests");
  }
  return [] { ::WaitForSingleObject(stopRequested, INFINITE); };
}

}  // namespace varlo::sim
