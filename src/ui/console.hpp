#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/result.hpp"
#include "platform/console.hpp"
#include "platform/signals.hpp"

namespace varlo::ui {

// What one line held, or word == nullopt when the stop signal ended the wait for a line. `word` is
// the line from its first to its last non-blank character: one word, or several words with the
// blanks between them as typed (a champion's name, perhaps).
struct ConsoleWord {
  std::optional<std::string> word;
  bool severalWords = false;
};

// The player's console input, decoded as UTF-8 one character at a time. It lives as long as the
// process, so that what one turn's console loop has not read stays for the next one.
class Console {
 public:
  using ByteReader = std::function<Result<platform::InputByte>(const platform::StopSignal&)>;

  explicit Console(ByteReader read) : read_(std::move(read)) {}

  // Standard input, whether it is a terminal, a pipe or a file.
  static Console& Standard();

  // Reads one line by the console word rule: blanks around its words, the line feed consumed. An
  // empty or all-blank line, the end of input and a failed read are errors; a line of several
  // words is read whole, for the caller to judge. `stop` is watched only while waiting for a line
  // to begin, so a line is never half read.
  Result<ConsoleWord> ReadWord(const platform::StopSignal& stop);

  // True when the last ReadWord failed because the input ended or could not be read, rather than
  // because of what was typed: there is nothing more to read for now. Decided afresh by each
  // read, since a terminal goes on giving lines after the player has ended input once.
  bool Ended() const { return ended_; }

 private:
  static constexpr char32_t kEnd = 0xFFFFFFFF;
  static constexpr char32_t kStopped = 0xFFFFFFFE;

  Result<ConsoleWord> readWord(const platform::StopSignal& stop);
  Result<char32_t> nextChar(const platform::StopSignal& stop);
  Result<int> nextByte(const platform::StopSignal& stop);

  ByteReader read_;
  std::optional<unsigned char> pending_;  // a byte read past an invalid UTF-8 sequence
  bool ended_ = false;
};

// The blanks of a console line: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool isBlank(char32_t c);

}  // namespace varlo::ui
