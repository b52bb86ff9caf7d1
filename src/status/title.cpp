/*
 * Keeps the state shown last in one process-wide record and sets the window title only when that
 * state changes.
 */
#include "status/title.hpp"

#include <mutex>

#include "platform/console.hpp"

namespace varlo::status {
namespace {

struct ShownState {
  std::mutex mutex;
  std::string state;
};

ShownState& shownState() {
  static ShownState shown;
  return shown;
}

}  // namespace

std::string TitleText(std::string_view state) {
  return "Varlo " VARLO_VERSION " - " + std::string(state);
}

void Show(std::string_view state) {
  ShownState& shown = shownState();
  // Held through the title call, so that two threads cannot leave the title and the stored state
  // disagreeing.
  std::lock_guard lock(shown.mutex);
  if (shown.state == state) return;
  shown.state = state;
  platform::setWindowTitle(TitleText(state));
}

std::string Shown() {
  ShownState& shown = shownState();
  std::lock_guard lock(shown.mutex);
  return shown.state;
}

}  // namespace varlo::status
