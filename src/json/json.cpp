/*
 * Reads whole texts through `read` or, to check them without building a value, directly through a
 * Parser.
 */
#include "json/json.hpp"

namespace varlo::json {

Result<Value> parse(std::string_view text, ReadMode mode) {
  return read<Value>(text, mode);
}

Status validate(std::string_view text, ReadMode mode) {
  Parser parser(text);
  if (parser.begin()) {
    parser.skipValue();
    // Does nothing if `skipValue` failed, so that result needs no test.
    parser.finish(mode);
  }
  return parser.result();
}

Result<std::int64_t> ReadInt64OrNull(std::string_view body) {
  return read<std::int64_t>(body, ReadMode::Stream);
}

}  // namespace varlo::json
