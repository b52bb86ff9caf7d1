#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/console.hpp"
#include "platform/signals.hpp"

namespace varlo::ui {

// What one line held, or word == nullopt when the stop signal ended the wait for a line (or cut
// short a line being typed). `word` is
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

  // What raising the stop signal does to a line that the player is typing at a Windows console,
  // where a line comes only once Enter is pressed: `cut` cuts it short (a turn that ends must not
  // wait for the player), `finish` waits for its Enter.
  enum class OnStop { cut, finish };

  // Reads one line by the console word rule: blanks around its words, the line feed consumed. An
  // empty or all-blank line, the end of input and a failed read are errors; a line of several
  // words is read whole, for the caller to judge. `stop` is watched only while waiting for a line
  // to begin, so a line is never half read; a line cut short (see OnStop) is not used, and
  // neither is its rest, the next line, of which the player is told. The end-of-input key typed
  // at a terminal drops what was typed of its line, is answered with a line that says that Varlo
  // goes on, and the read goes on.
  Result<ConsoleWord> ReadWord(const platform::StopSignal& stop, OnStop onStop = OnStop::cut);

  // A turn begins, and its greeting asks for a line: one typed from now on is the player's own,
  // not the rest of a line cut short before.
  void TurnBegins() { cut_ = false; }

  // True when the last ReadWord failed because the input ended or could not be read, rather than
  // because of what was typed: there is nothing more to read for now. Decided afresh by each
  // read, since a terminal goes on giving lines after the player has ended input once.
  bool Ended() const { return ended_; }

 private:
  // What the input gave instead of a character. A line is never cut or ended by a key after its
  // first character has been read, except by the end-of-input key.
  static constexpr char32_t kEnd = 0xFFFFFFFF;
  static constexpr char32_t kStopped = 0xFFFFFFFE;
  static constexpr char32_t kCut = 0xFFFFFFFD;
  static constexpr char32_t kEndKey = 0xFFFFFFFC;
  static bool isMark(char32_t c) { return c >= kEndKey; }

  // One line, or nothing when it was not for the caller (the end-of-input key was typed).
  Result<std::optional<ConsoleWord>> readWord(const platform::StopSignal& stop);
  Result<char32_t> nextChar(const platform::StopSignal& stop);
  Result<int> nextByte(const platform::StopSignal& stop);

  ByteReader read_;
  std::optional<int> pending_;  // a byte or mark read past an invalid UTF-8 sequence
  bool ended_ = false;
  OnStop onStop_ = OnStop::cut;
  bool cut_ = false;  // a line was cut short: the next one is its rest
};

// What the player is told when the rest of a line that was cut short, `rest`, is dropped.
std::string restNotUsed(std::string_view rest);
// What the player is told when the end-of-input key is typed at a terminal.
inline constexpr std::string_view kEndKeyTyped =
    "End of input typed: nothing was saved, and Varlo goes on reading names. To stop Varlo, close "
    "its window or press Ctrl+C.";

// The blanks of a console line: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool isBlank(char32_t c);

}  // namespace varlo::ui
