/*
 * Puts one input through `parse`, `validate` and ReadInt64OrNull and compares their outcomes; a
 * disagreement ends the process through `check`.
 */
#include "json/fuzz.hpp"

#include <cstdlib>
#include <string_view>

#include "json/json.hpp"

namespace varlo::json {

namespace {

void check(bool promise) {
  if (!promise) std::abort();
}

void roundTrip(const Value& value) {
  Result<std::string> text = write(value);
  check(text.ok());
  Result<Value> again = parse(*text, ReadMode::Strict);
  check(again.ok() && *again == value);
}

}  // namespace

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<Value> stream = parse(text, ReadMode::Stream);
  Result<Value> strict = parse(text, ReadMode::Strict);
  // What parses must also validate, but not the reverse: 1e999 is well formed, yet fits no double.
  check(validate(text, ReadMode::Stream).ok() || !stream.ok());
  if (!validate(text, ReadMode::Strict).ok()) check(!strict.ok());
  if (strict.ok()) check(stream.ok() && *stream == *strict);
  if (stream.ok()) roundTrip(*stream);
  Result<std::int64_t> number = ReadInt64OrNull(text);
  // Null reads as the integer 0, so it is exempt from the number check.
  if (number.ok() && stream.ok() && !stream->isNull()) {
    check(stream->kind() == Value::Kind::Number);
  }
}

}  // namespace varlo::json
