#pragma once

#include <string_view>

#include "common/result.hpp"
#include "platform/signals.hpp"

namespace varlo::platform {

// Writes a message for the player on standard output as one whole line, flushed at once (standard
// output is often a pipe). Lines from different threads never mix. Failures are ignored.
void printLine(std::string_view line);

// Writes `bytes` to standard output as they are, line feeds untranslated, flushed at once.
// Failures are ignored.
void writeOutput(std::string_view bytes);

// Writes `bytes` to standard error as they are, line feeds untranslated, flushed at once: the
// logger's lines. The caller keeps lines from mixing. Failures are ignored.
void writeError(std::string_view bytes);

// Makes `title` the title of the console window that standard output writes to: on Windows, where
// it is the taskbar button's text. Does nothing where standard output is not a console (it was
// redirected to a file or a pipe), and on Linux and macOS, where a terminal's title belongs to
// the player's shell.
void setWindowTitle(std::string_view title);

// What waiting for standard input gave.
struct InputByte {
  enum class Kind {
    Byte,
    // The input is over: a pipe or a file has ended.
    End,
    Stopped,
    // The end-of-input key (Ctrl-D; Ctrl+Z then Enter on Windows) typed at a terminal, where more
    // can be typed after it.
    EndKey,
    // Windows console: the player has begun typing a line, which comes only once Enter is pressed.
    // The next wait reads it; raising the stop signal given to that wait cuts the line short.
    LineBegun,
    // The stop signal cut short a line being typed; what was typed of it is dropped, and the rest
    // of the line, up to Enter, comes as a line of its own.
    Cut,
  };
  Kind kind = Kind::End;
  unsigned char value = 0;
};

// Waits for the next byte of standard input, whether it is a console, a pipe or a file, and ends
// the wait early with Kind::Stopped once `stop` is raised. Bytes are taken one at a time, so what
// the caller does not take stays for the next reader. A console on Windows is read as UTF-16 and
// handed on as UTF-8.
Result<InputByte> readInputByte(const StopSignal& stop);

// Whether this process is alone in its console window, which then closes when it ends: on Windows,
// a Varlo started by a double-click. Never elsewhere, where a terminal outlives its programs.
bool aloneInConsoleWindow();

// Waits until Enter is pressed at the console; what was typed before the call is not counted.
void waitForEnter();

}  // namespace varlo::platform
