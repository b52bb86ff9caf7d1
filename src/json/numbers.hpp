#pragma once

#include <cstdint>
#include <string_view>

namespace varlo::json {

// Literals given to these already follow the JSON number grammar.

// Any number within a double's range; numbers too small to hold become 0 or a subnormal value.
bool toDouble(std::string_view literal, double& out);
// Only an integer literal (no fraction, no exponent) within the signed 64-bit range.
bool toInt64(std::string_view literal, std::int64_t& out);
// A whole number within the signed 64-bit range (17.0 gives 17; 2.5 and 1e19 give nothing).
bool wholeToInt64(double number, std::int64_t& out);

}  // namespace varlo::json
