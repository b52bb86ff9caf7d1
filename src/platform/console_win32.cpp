#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/console.hpp"
#include "platform/wide_win32.hpp"

namespace varlo::platform {
namespace {

constexpr DWORD kStopCheckMillis = 100;
constexpr std::chrono::milliseconds kPipeCheck{50};
constexpr wchar_t kEndOfInput = 0x1A;  // Ctrl+Z at the start of a console line

InputByte byte(unsigned char value) {
  return InputByte{InputByte::Kind::Byte, value};
}
const InputByte kEnd{InputByte::Kind::End, 0};
const InputByte kStopped{InputByte::Kind::Stopped, 0};

// A console line already read as UTF-16 and turned into UTF-8, handed out byte by byte across
// calls (and across the turns of the session cycle).
struct ConsoleLine {
  std::mutex mutex;
  std::string bytes;
  std::size_t next = 0;
  std::wstring highSurrogate;  // a pair split between two reads waits for its second half

  bool hasByte() const { return next < bytes.size(); }
  unsigned char take() { return static_cast<unsigned char>(bytes[next++]); }
  void append(std::wstring text) {
    text.insert(0, highSurrogate);
    highSurrogate.clear();
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
      highSurrogate = text.back();
      text.pop_back();
    }
    bytes.erase(0, next);
    next = 0;
    bytes += narrow(text);
  }
};

ConsoleLine& consoleLine() {
  static ConsoleLine line;
  return line;
}

// Whether the console holds a key press that gives a character. Other events (key releases,
// mouse, focus) are taken out, so that they no longer wake the wait.
Result<bool> characterWaiting(HANDLE console) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!::PeekConsoleInputW(console, records, 64, &count)) {
    DWORD code = ::GetLastError();
    return systemError("unable to look at console input", code);
  }
  for (DWORD i = 0; i < count; ++i) {
    const auto& record = records[i];
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        record.Event.KeyEvent.uChar.UnicodeChar != 0) {
      return true;
    }
  }
  ::ReadConsoleInputW(console, records, count, &count);
  return false;
}

// Reads from a console. Echo and line editing happen while ReadConsoleW runs, so it is called as
// soon as the player starts typing, and it returns when the line is complete.
Result<InputByte> readConsole(HANDLE console, const StopSignal& stop) {
  ConsoleLine& line = consoleLine();
  std::lock_guard lock(line.mutex);
  for (;;) {
    if (stop.raised()) return kStopped;
    if (line.hasByte()) return byte(line.take());
    DWORD woke = ::WaitForSingleObject(console, kStopCheckMillis);
    if (woke == WAIT_TIMEOUT) continue;
    if (woke != WAIT_OBJECT_0) {
      DWORD code = ::GetLastError();
      return systemError("unable to wait for console input", code);
    }
    auto waiting = characterWaiting(console);
    if (!waiting) return waiting.error();
    if (!*waiting) continue;
    wchar_t text[1024];
    DWORD got = 0;
    if (!::ReadConsoleW(console, text, 1024, &got, nullptr)) {
      DWORD code = ::GetLastError();
      return systemError("unable to read console input", code);
    }
    if (got > 0 && text[0] == kEndOfInput) return kEnd;
    line.append(std::wstring(text, got));
  }
}

Result<InputByte> readOneByte(HANDLE input) {
  unsigned char value = 0;
  DWORD got = 0;
  if (!::ReadFile(input, &value, 1, &got, nullptr)) {
    DWORD code = ::GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return kEnd;
    return systemError("unable to read standard input", code);
  }
  return got == 1 ? byte(value) : kEnd;
}

// A pipe is read only once it holds a byte; until then the stop signal is checked in slices.
Result<InputByte> readPipe(HANDLE pipe, const StopSignal& stop) {
  for (;;) {
    if (stop.raised()) return kStopped;
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      DWORD code = ::GetLastError();
      if (code == ERROR_BROKEN_PIPE) return kEnd;
      // Some pipes cannot be looked into (under Wine, a pipe from the Unix side gives
      // ERROR_NOT_SUPPORTED): they are read as bytes come, and the stop signal is then seen only
      // between bytes.
      if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION) return readOneByte(pipe);
      return systemError("unable to look at standard input", code);
    }
    if (available > 0) return readOneByte(pipe);
    stop.waitFor(kPipeCheck);
  }
}

// Writes UTF-8 text past the C runtime, which in text mode would turn each line feed into a
// carriage return and a line feed.
void writeWhole(std::FILE* stream, std::string_view whole) {
  std::fflush(stream);
  auto output = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (::GetConsoleMode(output, &mode)) {
    // The console takes UTF-16 whatever its code page; player names may hold any letter.
    std::wstring text = widen(whole);
    DWORD written = 0;
    ::WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  std::string_view rest = whole;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!::WriteFile(output, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      return;
    }
    rest.remove_prefix(written);
  }
}

}  // namespace

void writeOutput(std::string_view bytes) {
  writeWhole(stdout, bytes);
}

void writeError(std::string_view bytes) {
  writeWhole(stderr, bytes);
}

Result<InputByte> readInputByte(const StopSignal& stop) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return kEnd;  // no standard input
  DWORD mode = 0;
  if (::GetConsoleMode(input, &mode)) return readConsole(input, stop);
  if (stop.raised()) return kStopped;
  if (::GetFileType(input) == FILE_TYPE_PIPE) return readPipe(input, stop);
  return readOneByte(input);
}

}  // namespace varlo::platform
