// The cursor over JSON text: white space, literals, numbers, strings, the walk through objects
// and arrays, and generic values. Errors and mismatches (parser_errors.cpp) and the escapes inside
// strings (parser_escapes.cpp) have files of their own.
#include "json/parser.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "common/scan.hpp"
#include "common/utf8.hpp"
#include "json/numbers.hpp"

namespace varlo::json {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes that end the plain run of a string: the closing quote, a backslash, control characters;
// when decoding, also the bytes of multi-byte UTF-8 sequences, which must be checked.
constexpr std::array<bool, 256> stopTable(bool stopOnHighBytes) {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = table['\\'] = true;
  if (stopOnHighBytes) {
    for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  }
  return table;
}
constexpr auto kSkipStops = stopTable(false);
constexpr auto kDecodeStops = stopTable(true);

// Moves past the bytes that are no stop in `stops`, eight at a time.
inline const char* skipPlain(const char* p, const char* end, const std::array<bool, 256>& stops,
                             bool stopOnHighBytes) {
  using scan::kOnes, scan::zeroBytes;
  // A byte that may be a quote, a backslash or below 0x20 (or, with stopOnHighBytes, at least
  // 0x80) is marked.
  return scan::skipUnmarked(p, end, stops, [stopOnHighBytes](std::uint64_t x) {
    std::uint64_t marks =
        zeroBytes(x ^ (kOnes * '"')) | zeroBytes(x ^ (kOnes * '\\')) | ((x - kOnes * 0x20) & ~x);
    return stopOnHighBytes ? marks | x : marks;
  });
}

}  // namespace

Parser::Parser(std::string_view text, bool lenient)
    : p_(text.data()), end_(text.data() + text.size()), lenient_(lenient) {}

void Parser::skipSpace() {
  while (p_ < end_ && isSpace(*p_)) ++p_;
}

bool Parser::begin() {
  skipSpace();
  if (p_ == end_) return fail("unexpected end of input");
  return true;
}

void Parser::finish(ReadMode mode) {
  if (failed()) return;
  if (mode == ReadMode::Strict) {
    skipSpace();
    if (p_ != end_) unexpected("after top-level value");
    return;
  }
  // A stream's scalar cannot tell where it ends without one more byte, which must be white space.
  const char last = p_[-1];
  if (last != '}' && last != ']' && p_ != end_ && !isSpace(*p_)) {
    unexpected("after top-level value");
  }
}

char Parser::peek() {
  skipSpace();
  return p_ < end_ ? *p_ : '\0';
}

bool Parser::expectWord(std::string_view word) {
  if (static_cast<std::size_t>(end_ - p_) >= word.size() &&
      std::memcmp(p_, word.data(), word.size()) == 0) {
    p_ += word.size();
    return true;
  }
  // Point at the first byte that differs, for the message.
  for (char c : word) {
    if (p_ == end_ || *p_ != c) break;
    ++p_;
  }
  return unexpected("in literal");
}

bool Parser::readNull() {
  return expectWord("null");
}

bool Parser::readBool(bool& out) {
  if (peek() == 't') {
    if (!expectWord("true")) return false;
    out = true;
    return true;
  }
  if (!expectWord("false")) return false;
  out = false;
  return true;
}

bool Parser::readNumber(std::string_view& literal) {
  const char* start = p_;
  if (p_ < end_ && *p_ == '-') ++p_;
  if (p_ == end_) return unexpected("in numeric literal");
  if (*p_ == '0') {
    ++p_;
  } else if (isDigit(*p_)) {
    while (p_ < end_ && isDigit(*p_)) ++p_;
  } else {
    return unexpected("in numeric literal");
  }
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    if (p_ == end_ || !isDigit(*p_)) return unexpected("after decimal point in numeric literal");
    while (p_ < end_ && isDigit(*p_)) ++p_;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_ || !isDigit(*p_)) return unexpected("in exponent of numeric literal");
    while (p_ < end_ && isDigit(*p_)) ++p_;
  }
  literal = std::string_view(start, static_cast<std::size_t>(p_ - start));
  return true;
}

// Checks the string at the cursor and moves past it; decodes it into `decoded` when given.
// Bytes that stand as they are (plain ASCII, valid UTF-8) are copied a stretch at a time, so a
// string without escapes is copied in one piece.
bool Parser::scanString(std::string* decoded) {
  ++p_;  // the opening quote
  const auto& stops = decoded ? kDecodeStops : kSkipStops;
  const char* uncopied = p_;
  auto copyPending = [&] {
    if (decoded) decoded->append(uncopied, static_cast<std::size_t>(p_ - uncopied));
  };
  for (;;) {
    p_ = skipPlain(p_, end_, stops, decoded != nullptr);
    if (p_ == end_) return fail("unexpected end of input in string literal");
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      copyPending();
      ++p_;
      return true;
    }
    if (c >= 0x80) {
      if (std::size_t n = utf8::validLength(p_, end_)) {
        p_ += n;
        continue;
      }
      copyPending();
      utf8::append(utf8::kReplacement, *decoded);
      uncopied = ++p_;
      continue;
    }
    if (c != '\\') return unexpected("in string literal");
    copyPending();
    if (!decodeEscape(decoded)) return false;
    uncopied = p_;
  }
}

bool Parser::readString(std::string& out) {
  out.clear();
  return scanString(&out);
}

bool Parser::decodeKey(std::string_view& key) {
  if (p_ == end_ || *p_ != '"') return unexpected("looking for beginning of object key string");
  // Most keys are plain ASCII and are used where they stand.
  const char* start = p_ + 1;
  const char* q = skipPlain(start, end_, kDecodeStops, true);
  if (q < end_ && *q == '"') {
    key = std::string_view(start, static_cast<std::size_t>(q - start));
    p_ = q + 1;
    return true;
  }
  keyScratch_.clear();
  if (!scanString(&keyScratch_)) return false;
  key = keyScratch_;
  return true;
}

bool Parser::enter() {
  if (++depth_ > kMaxDepth) return fail("exceeded the nesting depth of 512");
  ++p_;
  return true;
}

bool Parser::enterObject() {
  return enter();
}
bool Parser::enterArray() {
  return enter();
}

bool Parser::nextMember(bool& first, std::string_view& key) {
  if (failed()) return false;
  skipSpace();
  if (p_ < end_ && *p_ == '}' && first) {
    ++p_;
    --depth_;
    return false;
  }
  if (!first) {
    if (p_ < end_ && *p_ == '}') {
      ++p_;
      --depth_;
      return false;
    }
    if (p_ == end_ || *p_ != ',') return unexpected("after object key:value pair");
    ++p_;
    skipSpace();
  }
  first = false;
  if (!decodeKey(key)) return false;
  skipSpace();
  if (p_ == end_ || *p_ != ':') return unexpected("after object key");
  ++p_;
  return true;
}

bool Parser::nextElement(bool& first) {
  if (failed()) return false;
  skipSpace();
  if (p_ < end_ && *p_ == ']' && first) {
    ++p_;
    --depth_;
    return false;
  }
  if (!first) {
    if (p_ < end_ && *p_ == ']') {
      ++p_;
      --depth_;
      return false;
    }
    if (p_ == end_ || *p_ != ',') return unexpected("after array element");
    ++p_;
  }
  first = false;
  return true;
}

bool Parser::skipValue(std::string_view* raw) {
  const char c = peek();
  const char* start = p_;
  bool ok = true;
  switch (c) {
    case '{': {
      if (!enterObject()) return false;
      bool first = true;
      std::string_view key;
      while (nextMember(first, key)) {
        if (!skipValue()) return false;
      }
      ok = !failed();
      break;
    }
    case '[': {
      if (!enterArray()) return false;
      bool first = true;
      while (nextElement(first)) {
        if (!skipValue()) return false;
      }
      ok = !failed();
      break;
    }
    case '"': {
      ok = scanString(nullptr);
      break;
    }
    case 't':
      ok = expectWord("true");
      break;
    case 'f':
      ok = expectWord("false");
      break;
    case 'n':
      ok = expectWord("null");
      break;
    default: {
      if (c != '-' && !isDigit(c)) return unexpected("looking for beginning of value");
      std::string_view literal;
      ok = readNumber(literal);
    }
  }
  if (ok && raw) *raw = std::string_view(start, static_cast<std::size_t>(p_ - start));
  return ok;
}

bool Parser::readValue(Value& out) {
  out = parseValue();
  return !failed();
}

Value Parser::parseValue() {
  switch (peek()) {
    case '{':
      return parseObject();
    case '[': {
      if (!enterArray()) return {};
      // Elements gather on a stack shared by all nesting levels, so each array allocates once.
      const std::size_t base = elementStack_.size();
      bool first = true;
      while (nextElement(first)) {
        elementStack_.push_back(parseValue());
        if (failed()) return {};
      }
      if (failed()) return {};
      auto from = elementStack_.begin() + static_cast<std::ptrdiff_t>(base);
      Array elements(std::make_move_iterator(from), std::make_move_iterator(elementStack_.end()));
      elementStack_.erase(from, elementStack_.end());
      return elements;
    }
    case '"': {
      std::string text;
      if (!readString(text)) return {};
      return text;
    }
    case 't':
    case 'f': {
      bool b = false;
      if (!readBool(b)) return {};
      return b;
    }
    case 'n':
      readNull();
      return {};
    default: {
      const char c = peek();
      if (c != '-' && !isDigit(c)) {
        unexpected("looking for beginning of value");
        return {};
      }
      std::string_view literal;
      if (!readNumber(literal)) return {};
      double number = 0;
      if (toDouble(literal, number)) return number;
      noteMismatch("number " + std::string(literal), "float64");
      return {};
    }
  }
}

Value Parser::parseObject() {
  if (!enterObject()) return {};
  const std::size_t base = memberStack_.size();
  bool first = true;
  std::string_view key;
  while (nextMember(first, key)) {
    // The key is copied before the value is read, which may reuse the key's buffer; the value
    // goes in by position, as reading it may grow the stack.
    const std::size_t at = memberStack_.size();
    memberStack_.emplace_back().key.assign(key);
    Value value = parseValue();
    if (failed()) return {};
    memberStack_[at].value = std::move(value);
  }
  if (failed()) return {};

  Object object =
      Object::fromReadOrder(memberStack_.data() + base, memberStack_.size() - base, orderScratch_);
  memberStack_.resize(base);
  return object;
}

}  // namespace varlo::json
