#include "ui/console.hpp"

#include "common/utf8.hpp"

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
    int byte = *pending_;
    pending_.reset();
    return byte;
  }
  auto got = read_(stop);
  if (!got) {
    ended_ = true;  // input that cannot be read is over, as input that has ended
    return got.error();
  }
  switch (got->kind) {
    case platform::InputByte::Kind::Byte:
      return static_cast<int>(got->value);
    case platform::InputByte::Kind::Stopped:
      return static_cast<int>(kStopped);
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
  if (lead == kEnd || lead == kStopped || lead < 0x80) return lead;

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
    if ((byte & 0xC0) != 0x80) {
      pending_ = static_cast<unsigned char>(byte);
      return char32_t{0xFFFD};
    }
    c = (c << 6) | (byte & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return char32_t{0xFFFD};
  return c;
}

Result<ConsoleWord> Console::ReadWord(const platform::StopSignal& stop) {
  ended_ = false;
  auto word = readWord(stop);
  if (word) ended_ = false;  // input that ends right after a word still gives the word
  return word;
}

Result<ConsoleWord> Console::readWord(const platform::StopSignal& stop) {
  // Before the word: only the wait for a line's first character watches the stop signal.
  char32_t c = 0;
  for (bool lineBegun = false;; lineBegun = true) {
    auto got = nextChar(lineBegun ? neverRaised() : stop);
    if (!got) return got.error();
    c = *got;
    if (c == kStopped) return ConsoleWord{};
    if (c == kEnd) return Error("unexpected end of input");
    if (c == '\n') return Error("unexpected newline: a line must hold one word");
    if (!isBlank(c)) break;
  }

  std::string word;
  while (c != kEnd && !isBlank(c)) {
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
    utf8::append(c, rest);
    if (!isBlank(c)) restUsed = rest.size();
    auto got = nextChar(neverRaised());
    if (!got) return got.error();
    c = *got;
  }
  line.severalWords = restUsed > 0;
  word.append(rest, 0, restUsed);
  line.word = std::move(word);
  return line;
}

}  // namespace varlo::ui
