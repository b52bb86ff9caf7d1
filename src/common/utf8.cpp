/*
 * Validates, decodes and encodes UTF-8 one sequence at a time, and repairs whole texts with the
 * same steps. validLength makes the judgement the others rest on: decodeValid takes its length
 * without checking again, and assignRepaired advances by it. No state is kept between calls.
 */
#include "common/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace varlo::utf8 {

namespace {

bool inRange(const char* p, unsigned char low, unsigned char high) {
  auto c = static_cast<unsigned char>(*p);
  return c >= low && c <= high;
}

// Needs eight readable bytes at `p`. They are copied with memcpy because `p` may be unaligned; the
// byte order is irrelevant, as the mask is the same for each byte.
bool eightAreAscii(const char* p) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  return (eight & 0x8080808080808080) == 0;
}

}  // namespace

// `p` must lie before `end`, since the lead byte is read before the remaining length is
// considered.
std::size_t validLength(const char* p, const char* end) {
  const auto lead = static_cast<unsigned char>(*p);
  const std::ptrdiff_t left = end - p;
  if (lead < 0x80) return 1;
  // Leads C0 and C1 are left out because they could only encode values below 0x80, which take one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && inRange(p + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte's range rules out overlong forms (E0) and surrogates (ED).
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return left >= 3 && inRange(p + 1, low, high) && inRange(p + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // F0 90 begins at U+10000, the first value that needs four bytes, and F4 8F ends at U+10FFFF.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return left >= 4 && inRange(p + 1, low, high) && inRange(p + 2, 0x80, 0xBF) &&
                   inRange(p + 3, 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

char32_t decodeValid(const char* p, std::size_t length) {
  // Indexed by sequence length; entry 0 is a filler. For E2 82 AC the lead gives 0x2, the next
  // byte makes 0x82 and the last 0x20AC.
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(p[0]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    code = (code << 6) | (static_cast<unsigned char>(p[i]) & 0x3F);
  return code;
}

void append(char32_t code, std::string& out) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

void assignRepaired(std::string_view s, std::string& out) {
  const char* p = s.data();
  const char* end = p + s.size();
  // Start of the run of good bytes not yet copied; runs are appended whole when a bad byte or the
  // end is reached. `s` must not view `out`, which is cleared before the copying.
  const char* uncopied = p;
  out.clear();
  while (p < end) {
    if (end - p >= 8 && eightAreAscii(p)) {
      p += 8;
    } else if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
    } else if (std::size_t n = validLength(p, end)) {
      p += n;
    } else {
      out.append(uncopied, p);
      append(kReplacement, out);
      // Only one byte is skipped, so the next is judged afresh: E2 82 41 gives two replacements
      // and then "A".
      uncopied = ++p;
    }
  }
  out.append(uncopied, end);
}

}  // namespace varlo::utf8
