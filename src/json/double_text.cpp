#include "json/double_text.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace varlo::json {
namespace {

// Whether a literal that does not fit in a double is too large rather than too small, told by the
// decimal exponent of its leading significant digit.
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

}  // namespace

// Varlo never changes the C locale, so strtod and snprintf use "." as the decimal point.
bool readDoubleWithStrtod(std::string_view literal, double& out) {
  const std::string text(literal);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  if (errno == ERANGE && isTooLarge(literal)) return false;
  out = value;  // on underflow: 0 or the nearest subnormal value
  return true;
}

bool readDouble(std::string_view literal, double& out) {
#if defined(__cpp_lib_to_chars)
  const char* end = literal.data() + literal.size();
  auto [ptr, ec] = std::from_chars(literal.data(), end, out);
  if (ec == std::errc() && ptr == end) return true;
  // The library reports underflow without a value; strtod gives the one that reads the same.
  if (ec != std::errc::result_out_of_range || isTooLarge(literal)) return false;
#endif
  return readDoubleWithStrtod(literal, out);
}

std::size_t writeDoubleWithPrintf(double n, bool scientific, char (&buffer)[kDoubleTextSize]) {
  // The fewest digits after the point that read back as `n`; printf rounds correctly, so the
  // text of that length is also the one nearest to `n`, as std::to_chars chooses it.
  for (int precision = 0; precision < static_cast<int>(kDoubleTextSize); ++precision) {
    const int length =
        std::snprintf(buffer, sizeof buffer, scientific ? "%.*e" : "%.*f", precision, n);
    if (length <= 0 || length >= static_cast<int>(sizeof buffer)) return 0;
    if (std::strtod(buffer, nullptr) == n) return static_cast<std::size_t>(length);
  }
  return 0;
}

std::size_t writeDouble(double n, bool scientific, char (&buffer)[kDoubleTextSize]) {
#if defined(__cpp_lib_to_chars)
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, n,
                    scientific ? std::chars_format::scientific : std::chars_format::fixed);
  return ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0;
#else
  return writeDoubleWithPrintf(n, scientific, buffer);
#endif
}

}  // namespace varlo::json
