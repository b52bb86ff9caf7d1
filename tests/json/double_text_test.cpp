// The C library's road for doubles to and from text, which systems without <charconv> for doubles
// (macOS) take, against the standard library's.
#include "json/double_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <version>

namespace varlo::json {
namespace {

// The header comes first in this file, before any header of the standard library that tells
// whether <charconv> converts doubles: its choice must not hang on what was included before it.
TEST(DoubleTextTest, TheCharconvChoiceIsTheStandardLibrarysWhateverCameBefore) {
#if defined(__cpp_lib_to_chars)
  EXPECT_TRUE(kCharconvDoubles);
#else
  EXPECT_FALSE(kCharconvDoubles);
#endif
}

// Results are compared by bit pattern because == on doubles treats 0 and -0 as equal, and the sign
// of zero must survive reading.
struct Read {
  bool ok = false;
  std::uint64_t bits = 0;
};

// Both readers pass through here so they are judged alike. After a failed read the bits are set to
// 0, so whatever a reader left in the value cannot cause a false difference.
Read readWith(bool (*read)(std::string_view, double&), const std::string& literal) {
  double value = 0;
  const bool ok = read(literal, value);
  return {ok, ok ? std::bit_cast<std::uint64_t>(value) : 0};
}

// The writer returns the length of its text, and the string is built from that length, so no
// terminating NUL is needed. The buffer is filled while the arguments are evaluated, before the
// string copies it.
std::string writeWith(std::size_t (*write)(double, bool, char (&)[kDoubleTextSize]), double n,
                      bool scientific) {
  char buffer[kDoubleTextSize];
  return std::string(buffer, write(n, scientific, buffer));
}

TEST(DoubleText, StrtodReadsEveryLiteralToTheSameBits) {
  // Many of these sit on rounding edges. 2.4e-324 is less than half the smallest double and
  // becomes zero, while 2.5e-324 rounds up to it. 1.7976931348623158e308 still rounds to the
  // largest double, but ending in 9 it overflows. 9007199254740993 is 2^53 + 1, a tie that goes to
  // the even neighbour.
  const std::vector<std::string> literals = {
      "0",
      "-0",
      "0.1",
      "-2.5",
      "1e400",
      "-1e400",
      "1e-400",
      "-1e-400",
      "4.9e-324",
      "2.4e-324",
      "2.5e-324",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      "1.7976931348623157e308",
      "1.7976931348623158e308",
      "1.7976931348623159e308",
      "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
      "7"
      "58758325534742000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "00"
      "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "00"
      "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "00"
      "000",
      "0.0000000000000000000000000000000000000000000000000000000000000000000000000000000001e-300",
      "123456789012345678901234567890",
      "9007199254740993",
      "0.30000000000000004",
      "1E+2",
      "1e-0",
      "1e999999999999",
      "-1e-999999999999",
      "0.000e999999999"};
  for (const auto& literal : literals) {
    SCOPED_TRACE(literal);
    const Read library = readWith(readDouble, literal);
    const Read c = readWith(readDoubleWithStrtod, literal);
    EXPECT_EQ(c.ok, library.ok);
    EXPECT_EQ(c.bits, library.bits);
  }
  // The loop proves only that the two readers agree; these lines pin the outcome itself. Overflow
  // fails, underflow gives zero, and the smallest subnormal has just its lowest bit set.
  EXPECT_FALSE(readWith(readDoubleWithStrtod, "1e400").ok);
  EXPECT_EQ(readWith(readDoubleWithStrtod, "1e-400").bits, 0u);
  EXPECT_EQ(readWith(readDoubleWithStrtod, "4.9e-324").bits, 1u);
}

TEST(DoubleText, PrintfWritesTheSameShortestTextInBothNotations) {
  std::vector<double> numbers = {0.1,
                                 -2.5,
                                 0.651,
                                 1e-7,
                                 1.5e300,
                                 5e-324,
                                 0.000001,
                                 1e20,
                                 1e15 + 0.5,
                                 123456789012345678.0,
                                 1.0 / 3,
                                 2.2250738585072014e-308,
                                 std::numeric_limits<double>::max(),
                                 9007199254740993.0,
                                 0.30000000000000004};
  // And doubles of every magnitude from random bit patterns, and as many of the magnitudes that
  // are written plain.
  std::mt19937_64 bits(20261216);
  // Shifting by 11 leaves a 53-bit integer, and scaling it by the exponent less 53 gives a number
  // below 2^exponent. The range thus tops out near 5.9e20, just under the 1e21 limit for plain
  // notation.
  std::uniform_int_distribution<int> plainExponent(-19, 69);
  // Random patterns can be infinities or NaN, which are dropped, so a turn adds one or two
  // numbers. The generator's seed is fixed, so a failure repeats on the next run.
  while (numbers.size() < 8000) {
    const double n = std::bit_cast<double>(bits());
    if (std::isfinite(n)) numbers.push_back(n);
    numbers.push_back(std::ldexp(static_cast<double>(bits() >> 11), plainExponent(bits) - 53));
  }
  for (double n : numbers) {
    const double magnitude = std::fabs(n);
    // Plain notation only where a double's text fits, as the writer uses it.
    for (bool scientific : {true, false}) {
      // 1e-7 is therefore compared in scientific notation only, and 0.000001 in both. Written
      // plain, 1.5e300 would take 301 digits.
      if (!scientific && !(magnitude >= 1e-6 && magnitude < 1e21)) continue;
      SCOPED_TRACE(writeWith(writeDouble, n, scientific));
      EXPECT_EQ(writeWith(writeDoubleWithPrintf, n, scientific),
                writeWith(writeDouble, n, scientific));
    }
  }
}

}  // namespace
}  // namespace varlo::json
