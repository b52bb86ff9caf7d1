#pragma once

#include <string>
#include <string_view>

namespace varlo::platform {

// Lower-cases UTF-8 text by the Unicode simple case mapping, one character for one and without
// regard to language. Bytes that are not valid UTF-8 become U+FFFD.
std::string toLowerSimple(std::string_view utf8);

// UTF-8 text in Unicode normalization form KC: full-width letters become the common ones, a letter
// and its combining marks one character, conjoining Hangul jamo their syllable, and so on. Bytes
// that are not valid UTF-8 become U+FFFD.
std::string normalizeNfkc(std::string_view utf8);

// UTF-8 to UTF-16. Each byte that does not belong to a valid UTF-8 sequence (overlong forms,
// surrogates and values beyond U+10FFFF included) becomes one U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace varlo::platform
