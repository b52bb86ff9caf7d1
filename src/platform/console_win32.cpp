#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/wide_win32.hpp"

namespace varlo::platform {
namespace {

constexpr DWORD kStopCheckMillis = 100;
constexpr DWORD kReadUnits = 1024;
constexpr std::chrono::milliseconds kPipeCheck{50};
constexpr wchar_t kEndOfInput = 0x1A;  // Ctrl+Z at the start of a console line

InputByte byte(unsigned char value) {
  return InputByte{InputByte::Kind::Byte, value};
}
const InputByte kEnd{InputByte::Kind::End, 0};
const InputByte kStopped{InputByte::Kind::Stopped, 0};
const InputByte kEndKey{InputByte::Kind::EndKey, 0};
const InputByte kLineBegun{InputByte::Kind::LineBegun, 0};
const InputByte kCut{InputByte::Kind::Cut, 0};

// A console line already read as UTF-16 and turned into UTF-8, handed out byte by byte across
// calls (and across the turns of the session cycle).
struct ConsoleLine {
  std::mutex mutex;
  std::string bytes;
  std::size_t next = 0;
  std::wstring highSurrogate;  // a pair split between two reads waits for its second half
  bool begun = false;          // a key press has begun a line that the next read takes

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

// The Enter that ends a line read when the stop signal is raised in the middle of it: a key
// press of the Enter key with no scan code, which a keyboard never gives, so that it can be told
// apart from the player's own Enter.
INPUT_RECORD stopEnter() {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
  record.Event.KeyEvent.uChar.UnicodeChar = L'\r';
  return record;
}

bool isStopEnter(const INPUT_RECORD& record) {
  const auto& key = record.Event.KeyEvent;
  return record.EventType == KEY_EVENT && key.bKeyDown && key.wVirtualKeyCode == VK_RETURN &&
         key.wVirtualScanCode == 0 && key.uChar.UnicodeChar == L'\r';
}

// ReadConsoleW gives nothing until the player presses Enter, and nothing can wake it but input.
// So the stop signal types an Enter into the console while a line is being read. Process-wide,
// because raising the signal may call it after the read has ended.
class LineInterrupt {
 public:
  void begin(HANDLE console) {
    std::lock_guard lock(mutex_);
    console_ = console;
    reading_ = true;
    typed_ = false;
  }
  // Tells whether the stop Enter was typed during the read.
  bool end() {
    std::lock_guard lock(mutex_);
    reading_ = false;
    return typed_;
  }
  void typeEnter() {
    std::lock_guard lock(mutex_);
    if (!reading_ || typed_) return;
    const INPUT_RECORD record = stopEnter();
    DWORD written = 0;
    typed_ = ::WriteConsoleInputW(console_, &record, 1, &written) && written == 1;
  }

 private:
  std::mutex mutex_;
  HANDLE console_ = nullptr;
  bool reading_ = false;
  bool typed_ = false;
};

LineInterrupt& lineInterrupt() {
  static LineInterrupt interrupt;
  return interrupt;
}

// Takes the stop Enter out of the console input if the read ended before it was used: then the
// player's own Enter ended the line. The console can only append input, so the queue is read
// whole and every other record is written back in its order; only a key pressed in the instant
// between that read and the write-back would come before them.
bool takeBackStopEnter(HANDLE console) {
  DWORD count = 0;
  if (!::GetNumberOfConsoleInputEvents(console, &count) || count == 0) return false;
  std::vector<INPUT_RECORD> records(count);
  if (!::PeekConsoleInputW(console, records.data(), count, &count)) return false;
  if (std::none_of(records.begin(), records.begin() + count, isStopEnter)) return false;
  DWORD taken = 0;
  if (!::ReadConsoleInputW(console, records.data(), count, &taken)) return false;
  records.resize(taken);
  const auto stopEnter = std::find_if(records.begin(), records.end(), isStopEnter);
  const bool found = stopEnter != records.end();
  if (found) records.erase(stopEnter);
  DWORD written = 0;
  if (!records.empty()) {
    ::WriteConsoleInputW(console, records.data(), static_cast<DWORD>(records.size()), &written);
  }
  return found;
}

bool endsLine(const std::wstring& text) {
  return text.size() >= 2 && text[text.size() - 2] == L'\r' && text.back() == L'\n';
}

// What reading a line gave: the line, CR LF included, or, when the stop signal cut it short,
// whether anything had been typed of it.
struct ReadLine {
  std::optional<std::wstring> text;
  bool cutTyped = false;
};

// One line from a console in line-input mode. ReadConsoleW hands a long line out in pieces, and
// the console is signalled only by new key presses, not by the rest of a line already typed: the
// pieces are read at once, until the CR LF that ends the line.
Result<ReadLine> readLine(HANDLE console, const StopSignal& stop) {
  DWORD mode = 0;
  const bool lineInput = ::GetConsoleMode(console, &mode) && (mode & ENABLE_LINE_INPUT) != 0;
  LineInterrupt& interrupt = lineInterrupt();
  interrupt.begin(console);
  std::wstring text;
  bool failed = false;
  DWORD code = 0;
  {
    auto watch = stop.watch([] { lineInterrupt().typeEnter(); });
    for (;;) {
      wchar_t units[kReadUnits];
      DWORD got = 0;
      if (!::ReadConsoleW(console, units, kReadUnits, &got, nullptr)) {
        code = ::GetLastError();
        failed = true;
        break;
      }
      text.append(units, got);
      if (!lineInput || got < kReadUnits || endsLine(text)) break;
    }
  }
  const bool stopped = interrupt.end();
  if (failed) {
    if (stopped) takeBackStopEnter(console);  // else the next read would meet an empty line
    return systemError("unable to read console input", code);
  }
  if (stopped && !takeBackStopEnter(console)) {
    const auto typed = text.find_first_not_of(L"\r\n");
    return ReadLine{std::nullopt, typed != std::wstring::npos};
  }
  if (lineInput && endsLine(text)) {
    // Only the CR LF at its end ends the line: a line feed typed inside it (Ctrl+J) is a blank.
    std::replace(text.begin(), text.end() - 1, L'\n', L' ');
  }
  return ReadLine{std::move(text)};
}

// Reads from a console. Echo and line editing happen while ReadConsoleW runs, so it is called as
// soon as the player starts typing: the first key press gives LineBegun, and the next wait reads
// the line, until it is complete or that wait's stop signal cuts it short; a line cut short is
// dropped.
Result<InputByte> readConsole(HANDLE console, const StopSignal& stop) {
  ConsoleLine& line = consoleLine();
  std::lock_guard lock(line.mutex);
  for (;;) {
    if (line.begun) {
      line.begun = false;
      auto read = readLine(console, stop);
      if (!read) return read.error();
      if (!read->text) return read->cutTyped ? kCut : kStopped;
      if (!read->text->empty() && (*read->text)[0] == kEndOfInput) return kEndKey;
      line.append(std::move(*read->text));
    }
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
    line.begun = true;
    return kLineBegun;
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

void setWindowTitle(std::string_view title) {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  ::SetConsoleTitleW(widen(title).c_str());
}

bool aloneInConsoleWindow() {
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1;
}

void waitForEnter() {
  HANDLE console =
      ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  ::FlushConsoleInputBuffer(console);
  for (;;) {
    wchar_t units[kReadUnits];
    DWORD got = 0;
    if (!::ReadConsoleW(console, units, kReadUnits, &got, nullptr) || got == 0) break;
    if (units[got - 1] == L'\n' || got < kReadUnits) break;
  }
  ::CloseHandle(console);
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
