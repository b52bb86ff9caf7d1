#include "json/numbers.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace varlo::json {

namespace {

// The decimal exponent of the literal's leading significant digit, to tell overflow from
// underflow when a literal does not fit in a double.
bool isTooLarge(std::string_view literal) {
  std::size_t i = literal[0] == '-' ? 1 : 0;
  long long magnitude = 0;
  bool seenSignificant = false;
  long long leadingFractionZeros = 0;
  bool inFraction = false;
  for (; i < literal.size() && literal[i] != 'e' && literal[i] != 'E'; ++i) {
    const char c = literal[i];
    if (c == '.') {
      inFraction = true;
    } else if (!seenSignificant && c == '0') {
      if (inFraction) ++leadingFractionZeros;
    } else {
      seenSignificant = true;
      if (!inFraction) ++magnitude;
    }
  }
  if (!seenSignificant) return false;
  if (magnitude == 0) magnitude = -leadingFractionZeros;
  long long exponent = 0;
  if (i < literal.size()) {
    ++i;
    bool negative = false;
    if (literal[i] == '+' || literal[i] == '-') negative = literal[i++] == '-';
    for (; i < literal.size() && exponent < 100000000; ++i)
      exponent = exponent * 10 + (literal[i] - '0');
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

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
  if (quickDouble(literal, out)) return true;
  const char* end = literal.data() + literal.size();
  auto [ptr, ec] = std::from_chars(literal.data(), end, out);
  if (ec == std::errc() && ptr == end) return true;
  if (ec != std::errc::result_out_of_range || isTooLarge(literal)) return false;
  out = std::strtod(std::string(literal).c_str(), nullptr);
  return true;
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
