#include "json/parser.hpp"

#include <algorithm>
#include <array>
#include <bit>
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

std::string describe(char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  return std::string("'\\x") + kHex[u >> 4] + kHex[u & 15] + "'";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at `p` (which has at least four bytes), or -1.
int readHex4(const char* p) {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    int digit = hexDigit(p[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

const char* kindOf(char c) {
  switch (c) {
    case '{':
      return "object";
    case '[':
      return "array";
    case '"':
      return "string";
    case 't':
    case 'f':
      return "bool";
    case 'n':
      return "null";
    default:
      return "number";
  }
}

}  // namespace

Parser::Parser(std::string_view text, bool lenient)
    : p_(text.data()), end_(text.data() + text.size()), lenient_(lenient) {}

bool Parser::fail(std::string_view what) {
  if (!syntax_) syntax_.emplace("json: " + std::string(what));
  p_ = end_;
  return false;
}

bool Parser::unexpected(const char* context) {
  if (p_ >= end_) return fail("unexpected end of input");
  return fail("invalid character " + describe(*p_) + " " + context);
}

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

Status Parser::result() const {
  if (syntax_) return *syntax_;
  if (custom_) return *custom_;
  if (mismatch_) return *mismatch_;
  return {};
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

// Decodes the escape at the cursor (a backslash) into `decoded` when given, and moves past it.
bool Parser::decodeEscape(std::string* decoded) {
  if (end_ - p_ < 2) return fail("unexpected end of input in string escape code");
  const char e = p_[1];
  char simple = 0;
  switch (e) {
    case '"':
    case '\\':
    case '/':
      simple = e;
      break;
    case 'b':
      simple = '\b';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'r':
      simple = '\r';
      break;
    case 't':
      simple = '\t';
      break;
    case 'u':
      break;
    default:
      ++p_;
      return unexpected("in string escape code");
  }
  if (simple) {
    if (decoded) decoded->push_back(simple);
    p_ += 2;
    return true;
  }
  if (end_ - p_ < 6 || readHex4(p_ + 2) < 0) {
    p_ += 2;
    while (p_ < end_ && hexDigit(*p_) >= 0) ++p_;
    return unexpected("in \\u hexadecimal character escape");
  }
  char32_t code = static_cast<char32_t>(readHex4(p_ + 2));
  p_ += 6;
  if (!decoded) return true;
  if (code >= 0xD800 && code < 0xDC00) {
    // A high surrogate counts only together with a low one escaped right after it.
    int low = (end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') ? readHex4(p_ + 2) : -1;
    if (low >= 0xDC00 && low < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
      p_ += 6;
    } else {
      code = utf8::kReplacement;
    }
  } else if (code >= 0xDC00 && code < 0xE000) {
    code = utf8::kReplacement;
  }
  utf8::append(code, *decoded);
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

  // Order the members by key through their positions, so that each member moves only once;
  // among equal keys the later one stands.
  const std::size_t count = memberStack_.size() - base;
  Member* members = memberStack_.data() + base;
  auto& order = orderScratch_;
  order.resize(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  auto byKey = [&](std::uint32_t a, std::uint32_t b) { return members[a].key < members[b].key; };
  if (count <= 32) {
    for (std::size_t i = 1; i < count; ++i) {
      const std::uint32_t moving = order[i];
      std::size_t hole = i;
      for (; hole > 0 && byKey(moving, order[hole - 1]); --hole) order[hole] = order[hole - 1];
      order[hole] = moving;
    }
  } else {
    std::stable_sort(order.begin(), order.end(), byKey);
  }
  std::vector<Member> sorted;
  sorted.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Member& member = members[order[i]];
    if (i + 1 < count && members[order[i + 1]].key == member.key) continue;
    sorted.push_back(std::move(member));
  }
  memberStack_.resize(base);
  return Object::adoptSorted(std::move(sorted));
}

void Parser::noteMismatch(std::string_view what, const char* fieldType) {
  if (lenient_) irregular_ = true;
  if (lenient_ || mismatch_) return;
  std::string text = "json: cannot read " + std::string(what) + " into ";
  if (key_.empty()) {
    text += "a value";
  } else {
    text += "field \"" + std::string(key_) + "\"";
  }
  mismatch_.emplace(text + " of type " + fieldType);
}

void Parser::mismatch(const char* fieldType) {
  const char* kind = kindOf(peek());
  std::string_view raw;
  if (!skipValue(&raw)) return;
  noteMismatch(kind == std::string_view("number") ? "number " + std::string(raw) : kind, fieldType);
}

void Parser::mismatchNumber(std::string_view literal, const char* fieldType) {
  noteMismatch("number " + std::string(literal), fieldType);
}

void Parser::customFailed(const Error& error) {
  if (!custom_) custom_ = error;
}

}  // namespace varlo::json
