#include "json/numbers.hpp"

#include <charconv>
#include <cstdint>

#include "json/double_text.hpp"

namespace varlo::json {

namespace {

// Literals of at most 15 significant digits and a short fraction, without exponent, are exact
// as a quotient of two doubles, which the division rounds correctly.
bool quickDouble(std::string_view literal, double& out) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = literal[0] == '-' ? 1 : 0;
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = -1;
  for (; i < literal.size(); ++i) {
    const char c = literal[i];
    if (c == '.') {
      fraction = 0;
      continue;
    }
    if (c < '0' || c > '9' || ++count > 15) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
    if (fraction >= 0) ++fraction;
  }
  double value = static_cast<double>(digits);
  if (fraction > 0) value /= kPowersOfTen[fraction];
  out = literal[0] == '-' ? -value : value;
  return true;
}

}  // namespace

bool toDouble(std::string_view literal, double& out) {
  return quickDouble(literal, out) || readDouble(literal, out);
}

bool toInt64(std::string_view literal, std::int64_t& out) {
  const char* end = literal.data() + literal.size();
  auto [ptr, ec] = std::from_chars(literal.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool wholeToInt64(double number, std::int64_t& out) {
  // 2^63 is exact as a double; every double below it in magnitude converts, dropping any
  // fraction, which the way back then shows.
  if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return false;
  const auto whole = static_cast<std::int64_t>(number);
  if (static_cast<double>(whole) != number) return false;
  out = whole;
  return true;
}

}  // namespace varlo::json
