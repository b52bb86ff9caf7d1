#pragma once

#include <string_view>

namespace varlo::plog {

// Writes one log line on standard error: local date and time, a blank, the text, and a line feed
// when the text has none. Lines written from different threads never mix.
void Println(std::string_view text);

[[noreturn]] void fatalWithCode(std::string_view code);

// Logs "Fatal error, closing program. Code: <code>" and ends the process with exit status 1.
// The detailed message and its arguments are accepted so callers keep them at hand; they are
// never written, since they may carry what the player should not see.
template <class... V>
[[noreturn]] void FatalfWithCode(std::string_view code, std::string_view /*message*/,
                                 const V&... /*v*/) {
  fatalWithCode(code);
}

// Logs the fixed `backup` line alone; the detailed message and its arguments are not written.
template <class... V>
void ErrorfWithBackup(std::string_view backup, std::string_view /*message*/, const V&... /*v*/) {
  Println(backup);
}

}  // namespace varlo::plog
