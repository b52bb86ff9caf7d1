#pragma once

#include <cstdint>
#include <string_view>

namespace varlo::json {

// Each takes a literal that already follows the JSON number grammar.

// Any number within a double's range; numbers too small to hold become 0 or a subnormal value.
bool toDouble(std::string_view literal, double& out);
// Only an integer literal (no fraction, no exponent) within the signed 64-bit range.
bool toInt64(std::string_view literal, std::int64_t& out);
// Any whole number within the signed 64-bit range, however it is written (1.7e1 gives 17).
bool wholeToInt64(std::string_view literal, std::int64_t& out);
// The same for a number already held as a double.
bool wholeToInt64(double number, std::int64_t& out);

}  // namespace varlo::json
