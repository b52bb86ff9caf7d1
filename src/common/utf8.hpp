#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varlo::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The length of the valid UTF-8 sequence at `p`, or 0 when the bytes there do not start one
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t validLength(const char* p, const char* end);

// The code point of the valid sequence of `length` bytes at `p` (see validLength).
char32_t decodeValid(const char* p, std::size_t length);

void append(char32_t code, std::string& out);

// Makes `out` a copy of `s` with U+FFFD in place of each byte that starts no valid sequence,
// which is what writing a text and reading it back gives.
void assignRepaired(std::string_view s, std::string& out);

}  // namespace varlo::utf8
