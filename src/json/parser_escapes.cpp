// The escapes inside JSON strings: the simple ones, and \u with its surrogate pairs.
#include "common/utf8.hpp"
#include "json/parser.hpp"

namespace varlo::json {

namespace {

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

}  // namespace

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

}  // namespace varlo::json
