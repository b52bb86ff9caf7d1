#include "ui/console.hpp"

#include "common/utf8.hpp"
#include "platform/console.hpp"

namespace varlo::ui {
namespace {

const platform::StopSignal& neverRaised() {
  static const platform::StopSignal signal;
  return signal;
}

}  // namespace

bool isBlank(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

Console& Console::Standard() {
  static Console console(platform::readInputByte);
  return console;
}

Result<int> Console::nextByte(const platform::StopSignal& stop) {
  if (pending_) {
    const int byte = *pending_;
    pending_.reset();
    return byte;
  }
  auto got = read_(stop);
  // A line begun at a Windows console is read by the next wait, which the stop signal may cut.
  while (got && got->kind == platform::InputByte::Kind::LineBegun) {
    got = read_(onStop_ == OnStop::cut ? stop : neverRaised());
  }
  if (!got) {
    ended_ = true;  // input that cannot be read is over, as input that has ended
    return got.error();
  }
  switch (got->kind) {
    case platform::InputByte::Kind::Byte:
      return static_cast<int>(got->value);
    case platform::InputByte::Kind::Stopped:
      return static_cast<int>(kStopped);
    case platform::InputByte::Kind::Cut:
      return static_cast<int>(kCut);
    case platform::InputByte::Kind::EndKey:
      return static_cast<int>(kEndKey);
    case platform::InputByte::Kind::LineBegun:
    case platform::InputByte::Kind::End:
      break;
  }
  ended_ = true;
  return static_cast<int>(kEnd);
}

// Decodes one UTF-8 character. A byte that cannot start or continue a character gives U+FFFD
// alone; a byte that broke a sequence is kept for the next character, so a line feed is never
// swallowed by a broken sequence before it.
Result<char32_t> Console::nextChar(const platform::StopSignal& stop) {
  auto first = nextByte(stop);
  if (!first) return first.error();
  const auto lead = static_cast<char32_t>(*first);
  if (isMark(lead) || lead < 0x80) return lead;

  int length = 0;
  char32_t c = 0, min = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, min = 0x10000;
  } else {
    return char32_t{0xFFFD};
  }
  for (int i = 1; i < length; ++i) {
    auto next = nextByte(neverRaised());
    if (!next) return next.error();
    const auto byte = static_cast<char32_t>(*next);
    if (byte == kEnd) return char32_t{0xFFFD};
    if (isMark(byte) || (byte & 0xC0) != 0x80) {
      pending_ = static_cast<int>(byte);
      return char32_t{0xFFFD};
    }
    c = (c << 6) | (byte & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return char32_t{0xFFFD};
  return c;
}

std::string restNotUsed(std::string_view rest) {
  std::string text = "\"";
  text += rest;
  text +=
      "\" was not used: the line was cut off when the client stopped answering. Type the whole "
      "line again.";
  return text;
}

Result<ConsoleWord> Console::ReadWord(const platform::StopSignal& stop, OnStop onStop) {
  onStop_ = onStop;
  for (;;) {
    ended_ = false;
    auto read = readWord(stop);
    if (read && !*read) continue;  // the end-of-input key: the player has been told
    // The line after one cut short is its rest, whatever it holds: an empty one needs no word.
    const bool line = read ? (*read)->word.has_value() : !ended_;
    if (cut_ && line) {
      cut_ = false;
      if (read) platform::printLine(restNotUsed(*(*read)->word));
      continue;
    }
    if (!read) return read.error();
    ended_ = false;  // input that ends right after a word still gives the word
    return std::move(**read);
  }
}

Result<std::optional<ConsoleWord>> Console::readWord(const platform::StopSignal& stop) {
  const auto endKey = [this]() -> Result<std::optional<ConsoleWord>> {
    cut_ = false;
    platform::printLine(kEndKeyTyped);
    return std::optional<ConsoleWord>();
  };
  // Before the word: only the wait for a line's first character watches the stop signal.
  char32_t c = 0;
  for (bool lineBegun = false;; lineBegun = true) {
    auto got = nextChar(lineBegun ? neverRaised() : stop);
    if (!got) return got.error();
    c = *got;
    if (c == kStopped) return std::optional<ConsoleWord>(ConsoleWord{});
    if (c == kCut) {
      cut_ = true;
      return std::optional<ConsoleWord>(ConsoleWord{});
    }
    if (c == kEndKey) return endKey();
    if (c == kEnd) return Error("unexpected end of input");
    if (c == '\n') return Error("unexpected newline: a line must hold one word");
    if (!isBlank(c)) break;
  }

  std::string word;
  while (c != kEnd && !isBlank(c)) {
    if (c == kEndKey) return endKey();
    utf8::append(c, word);
    auto got = nextChar(neverRaised());
    if (!got) return got.error();
    c = *got;
  }

  // After the word: up to the line feed or the end of input; further words keep the blanks
  // between them, and the blanks after the last one are dropped.
  ConsoleWord line;
  std::string rest;
  std::size_t restUsed = 0;
  while (c != kEnd && c != '\n') {
    if (c == kEndKey) return endKey();
    utf8::append(c, rest);
    if (!isBlank(c)) restUsed = rest.size();
    auto got = nextChar(neverRaised());
    if (!got) return got.error();
    c = *got;
  }
  line.severalWords = restUsed > 0;
  word.append(rest, 0, restUsed);
  line.word = std::move(word);
  return std::optional<ConsoleWord>(std::move(line));
}

}  // namespace varlo::ui
