#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace varlo::scan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighs = 0x8080808080808080;

// The high bit of every byte of `v` that is zero (and possibly of bytes above a zero one).
constexpr std::uint64_t zeroBytes(std::uint64_t v) {
  return (v - kOnes) & ~v;
}

// Moves past the bytes that `stops` does not name, eight at a time where it can. `marks` gives,
// for eight bytes read as one word, a word whose high bits mark bytes that may be stops; the
// lowest marked byte must always be one.
template <class Marks>
const char* skipUnmarked(const char* p, const char* end, const std::array<bool, 256>& stops,
                         Marks marks) {
  while (end - p >= 8) {
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    if (const std::uint64_t marked = marks(x) & kHighs) {
      if constexpr (std::endian::native == std::endian::little) {
        return p + std::countr_zero(marked) / 8;
      } else {
        break;
      }
    }
    p += 8;
  }
  while (p < end && !stops[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

}  // namespace varlo::scan
