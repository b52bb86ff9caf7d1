#pragma once

#include <cstddef>
#include <string_view>
#include <version>  // tells of __cpp_lib_to_chars, whatever was included before

namespace varlo::json {

// Doubles to and from text. The standard library's <charconv> does it where it converts doubles
// (__cpp_lib_to_chars); Apple's libc++, like every libc++ before LLVM 20, does not, and there the
// C library does the same work. Both roads give the same bits and the same text, and both are
// built everywhere, so that the tests hold them side by side.
#if defined(__cpp_lib_to_chars)
inline constexpr bool kCharconvDoubles = true;
#else
inline constexpr bool kCharconvDoubles = false;
#endif

// Reads a whole literal of the JSON number grammar. Fails when it is too large for a double; one
// too small to hold gives 0 or a subnormal value.
bool readDouble(std::string_view literal, double& out);
bool readDoubleWithStrtod(std::string_view literal, double& out);

// Room for any finite double in the notation that writeDouble chooses for it.
inline constexpr std::size_t kDoubleTextSize = 48;

// Writes finite `n` as std::to_chars does with a notation and no precision: the fewest digits
// that read back as `n`, plain or with an exponent ("1.5e+300", "1e-07"). Gives the length.
std::size_t writeDouble(double n, bool scientific, char (&buffer)[kDoubleTextSize]);
std::size_t writeDoubleWithPrintf(double n, bool scientific, char (&buffer)[kDoubleTextSize]);

}  // namespace varlo::json
