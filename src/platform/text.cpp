/*
 * Converts between UTF-8 and UTF-16 one character at a time, putting U+FFFD where the input is
 * malformed, so neither direction reports an error.
 */
#include "platform/text.hpp"

#include "common/utf8.hpp"

namespace varlo::platform {

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t c = utf8::kReplacement;
    std::size_t used = utf8::validLength(text.data(), text.data() + text.size());
    if (used == 0) {
      used = 1;
    } else {
      c = utf8::decodeValid(text.data(), used);
    }
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // A surrogate pair carries the 20 bits left after subtracting 0x10000: U+1F600 leaves
      // 0xF600, which gives 0xD83D and 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
    text.remove_prefix(used);
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    // The bounds test comes first, so a high surrogate at the very end counts as unpaired; the ++i
    // below consumes the low half.
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (high || low) {
      c = utf8::kReplacement;
    }
    utf8::append(c, out);
  }
  return out;
}

}  // namespace varlo::platform
