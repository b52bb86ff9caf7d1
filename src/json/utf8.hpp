#pragma once

#include <cstddef>
#include <string>

namespace varlo::json::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// The length of the valid UTF-8 sequence at `p`, or 0 when the bytes there do not start one
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t validLength(const char* p, const char* end);

// Appends the sequence at `p` when it is valid, else U+FFFD; gives the bytes consumed (the
// sequence's length, or 1 for a byte that starts none).
std::size_t appendValidOrReplacement(const char* p, const char* end, std::string& out);

void append(char32_t code, std::string& out);

}  // namespace varlo::json::utf8
