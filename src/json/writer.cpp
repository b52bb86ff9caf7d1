/*
 * Turns generic values, and the pieces that record writers hand over, into JSON text appended to
 * one buffer. Arrays and objects recurse through `value` and `object`, which put in the
 * punctuation; strings copy plain runs whole and escape the rest. A failure does not stop the
 * writing: the first one is remembered, later calls go on appending, and `finish` gives the error
 * instead of the text.
 */
#include "json/writer.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/scan.hpp"
#include "common/utf8.hpp"
#include "json/double_text.hpp"
#include "json/parser.hpp"

namespace varlo::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Bytes that the string rule does not copy as they stand.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  // Bytes from 0x80 up leave the fast path because their sequence has to be checked before it is
  // copied.
  for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  table['"'] = table['\\'] = table['<'] = table['>'] = table['&'] = true;
  return table;
}();

// Moves past the bytes that the string rule copies as they stand, eight at a time.
inline const char* skipPlain(const char* p, const char* end) {
  using scan::kOnes, scan::zeroBytes;
  // A byte that may need escaping is marked.
  return scan::skipUnmarked(p, end, kSpecial, [](std::uint64_t x) {
    // The subtraction sets the top bit of a byte below 0x20 (0x0A - 0x20 wraps to 0xEA), and the
    // bare `x` keeps the top bit of bytes from 0x80 up. These terms must cover every byte that
    // `kSpecial` lists, so change the two together.
    return zeroBytes(x ^ (kOnes * '"')) | zeroBytes(x ^ (kOnes * '\\')) |
           zeroBytes(x ^ (kOnes * '<')) | zeroBytes(x ^ (kOnes * '>')) |
           zeroBytes(x ^ (kOnes * '&')) | ((x - kOnes * 0x20) & ~x) | x;
  });
}

void appendU00(std::string& out, unsigned char c) {
  out.append("\\u00");
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 15]);
}

// U+2028 and U+2029 are E2 80 A8 and E2 80 A9; they break JavaScript that embeds the text.
bool isLineOrParagraphSeparator(const char* p, const char* end) {
  return end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xE2 &&
         static_cast<unsigned char>(p[1]) == 0x80 &&
         (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9);
}

}  // namespace

void Writer::integer(std::int64_t n) {
  char buffer[24];
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room and `ec` needs no check.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  out_.append(buffer, end);
}

void Writer::number(double n) {
  if (!std::isfinite(n)) return fail("unsupported value: NaN or infinity");
  // Whole numbers of everyday size, the most common by far, are quicker written as integers.
  if (n == std::trunc(n) && std::fabs(n) < 1e15 && !(n == 0 && std::signbit(n))) {
    // Below 1e15 a double holds whole numbers exactly, so the cast loses nothing and stays in
    // range. Negative zero is kept out because an integer would drop its sign.
    return integer(static_cast<std::int64_t>(n));
  }
  char buffer[kDoubleTextSize];
  const double magnitude = std::fabs(n);
  // Plain notation for everyday magnitudes, exponent notation for the very large and small.
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  std::string_view written(buffer, writeDouble(n, exponent, buffer));
  if (exponent) {
    // "1e-07" is written "1e-7".
    auto e = written.find('e');
    // Only a two-digit exponent with a leading zero is trimmed: in "1e-07" the `e` is at 1 and 5 -
    // 1 is 4, so "1e-" and "7" are appended. "1e+21" has a 2 there and stays whole.
    if (written.size() - e == 4 && written[e + 2] == '0') {
      out_.append(written.substr(0, e + 2));
      out_.push_back(written.back());
      return;
    }
  }
  out_.append(written);
}

void Writer::text(std::string_view s) {
  out_.push_back('"');
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    const char* run = p;
    p = skipPlain(p, end);
    out_.append(run, static_cast<std::size_t>(p - run));
    if (p == end) break;
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      // This has to come before the validity test: the separators are valid UTF-8 and would
      // otherwise be copied unescaped.
      if (isLineOrParagraphSeparator(p, end)) {
        out_.append(p[2] == static_cast<char>(0xA8) ? "\\u2028" : "\\u2029");
        p += 3;
      } else if (std::size_t n = utf8::validLength(p, end)) {
        out_.append(p, n);
        p += n;
      } else {
        out_.append("\\ufffd");
        // Moving on by one byte lets a valid sequence right after a bad byte survive; two bad
        // bytes in a row give two replacements.
        ++p;
      }
      continue;
    }
    switch (c) {
      case '"':
        out_.append("\\\"");
        break;
      case '\\':
        out_.append("\\\\");
        break;
      case '\n':
        out_.append("\\n");
        break;
      case '\r':
        out_.append("\\r");
        break;
      case '\t':
        out_.append("\\t");
        break;
      default:
        appendU00(out_, c);
    }
    ++p;
  }
  out_.push_back('"');
}

void Writer::custom(std::string_view json) {
  // The copying loop below leans on this check: in valid JSON a backslash inside a string has a
  // character after it, so taking two bytes at a time cannot run past the end. Nothing is appended
  // when the check fails.
  Parser check(json);
  if (check.begin()) check.skipValue();
  check.finish(ReadMode::Strict);
  if (auto status = check.result(); !status) {
    return fail("invalid JSON from a custom writer: " + status.error().text());
  }
  const char* p = json.data();
  const char* end = p + json.size();
  bool inString = false;
  while (p < end) {
    const char c = *p;
    if (!inString) {
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out_.push_back(c);
      inString = c == '"';
      ++p;
      continue;
    }
    if (c == '\\') {
      // An escape is copied whole, so an escaped quote does not end the string.
      out_.append(p, 2);
      p += 2;
    } else if (c == '<' || c == '>' || c == '&') {
      appendU00(out_, static_cast<unsigned char>(c));
      ++p;
    } else if (isLineOrParagraphSeparator(p, end)) {
      out_.append(p[2] == static_cast<char>(0xA8) ? "\\u2028" : "\\u2029");
      p += 3;
    } else {
      inString = c != '"';
      out_.push_back(c);
      ++p;
    }
  }
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return null();
    case Value::Kind::Bool:
      return boolean(v.asBool());
    case Value::Kind::Number:
      return number(v.asNumber());
    case Value::Kind::String:
      return text(v.asString());
    case Value::Kind::Array: {
      raw('[');
      bool first = true;
      for (const Value& element : v.asArray()) {
        if (!first) raw(',');
        first = false;
        value(element);
      }
      return raw(']');
    }
    case Value::Kind::Object:
      return object(v.asObject());
  }
}

void Writer::object(const Object& o) {
  raw('{');
  bool first = true;
  // Members are already in key order, so the text does not depend on the order in which they were
  // set.
  for (const Member& member : o.members()) {
    if (!first) raw(',');
    first = false;
    text(member.key);
    raw(':');
    value(member.value);
  }
  raw('}');
}

void Writer::fail(std::string_view what) {
  if (!error_) error_.emplace("json: " + std::string(what));
}

Result<std::string> Writer::finish() {
  if (error_) return *error_;
  // The buffer is moved out, so this should be the last call on a writer.
  return std::move(out_);
}

}  // namespace varlo::json
