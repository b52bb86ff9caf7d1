// What a read reports: the syntax error that stops it, and the values that its fields could not
// take, which are skipped while reading goes on.
#include <string>

#include "json/parser.hpp"

namespace varlo::json {

namespace {

std::string describe(char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Without the cast, a byte from 0x80 up could give a negative index into kHex. A newline, 0x0a,
  // comes out as '\x0a'.
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  return std::string("'\\x") + kHex[u >> 4] + kHex[u & 15] + "'";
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
      // Also reached for bytes that start no value; `mismatch` then fails in `skipValue`, so this
      // name is not reported for them.
      return "number";
  }
}

}  // namespace

bool Parser::fail(std::string_view what) {
  if (!syntax_) syntax_.emplace("json: " + std::string(what));
  // At the end, `peek` gives 0 and no further byte is read, so callers unwind quickly. The first
  // error stays the one reported.
  p_ = end_;
  return false;
}

bool Parser::unexpected(const char* context) {
  if (p_ >= end_) return fail("unexpected end of input");
  return fail("invalid character " + describe(*p_) + " " + context);
}

Status Parser::result() const {
  if (syntax_) return *syntax_;
  if (custom_) return *custom_;
  if (mismatch_) return *mismatch_;
  return {};
}

void Parser::noteMismatch(std::string_view what, const char* fieldType) {
  if (lenient_) irregular_ = true;
  // Only the first mismatch is kept, and a lenient read leaves just the irregular mark.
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
  // The kind must be taken before `skipValue` moves the cursor past the value.
  const char* kind = kindOf(peek());
  std::string_view raw;
  // A syntax error inside the skipped value is already recorded and outranks a mismatch.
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
