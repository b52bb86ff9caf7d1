/*
 * Holds the JSON reader, validator and writer to agree with each other on arbitrary bytes, and
 * aborts the process at the first disagreement. Input that the reader refuses is no failure: the
 * checks hang on a successful read.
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

// Reads back strictly, so that the writer's text must be exactly one value with nothing after it.
void roundTrip(const Value& value) {
  Result<std::string> text = write(value);
  check(text.ok());
  Result<Value> again = parse(*text, ReadMode::Strict);
  check(again.ok() && *again == value);
}

std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

void fuzzStream(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  Result<Value> stream = parse(text, ReadMode::Stream);
  // Validation checks the grammar only: a number beyond a double's range validates and fails to
  // read.
  if (stream.ok()) check(validate(text, ReadMode::Stream).ok());
  if (stream.ok()) roundTrip(*stream);
  Result<std::int64_t> number = ReadInt64OrNull(text);
  if (number.ok())
    check(stream.ok() && (stream->isNull() || stream->kind() == Value::Kind::Number));
}

void fuzzStrict(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = asText(data, size);
  Result<Value> strict = parse(text, ReadMode::Strict);
  // A refusal says nothing about the stream read, which may still take the first value of a text
  // such as "1 2".
  if (!strict.ok()) return;
  check(validate(text, ReadMode::Strict).ok());
  Result<Value> stream = parse(text, ReadMode::Stream);
  check(stream.ok() && *stream == *strict);
  roundTrip(*strict);
}

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  fuzzStream(data, size);
  fuzzStrict(data, size);
}

}  // namespace varlo::json
