#pragma once

// Varlo's JSON reader and writer. Network replies are read as a stream (only their first value
// counts), settings files strictly (exactly one value). Records are read through field tables
// (see record.hpp); everything else is a generic Value.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "json/parser.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace varlo::json {

// Any JSON text as a generic value.
Result<Value> parse(std::string_view text, ReadMode mode);

// Checks that the text holds one well-formed value by the rules of `mode`.
Status validate(std::string_view text, ReadMode mode);

// A reply that holds an integer, or null for 0 (read as a stream).
Result<std::int64_t> ReadInt64OrNull(std::string_view body);

}  // namespace varlo::json
