#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "common/utf8.hpp"
#include "platform/text.hpp"

namespace varlo::platform {

std::string toLowerSimple(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* at = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(utf8.size());
  while (left > 0) {
    utf8proc_int32_t codepoint = 0;
    utf8proc_ssize_t used = utf8proc_iterate(at, left, &codepoint);
    // A negative result marks an invalid sequence; stepping over a single byte keeps the loop
    // moving and lets decoding resume at the next one.
    if (used < 0) {
      codepoint = 0xFFFD;
      used = 1;
    } else {
      codepoint = utf8proc_tolower(codepoint);
    }
    utf8proc_uint8_t encoded[4];
    // The length is taken afresh, since a lower-case form may need another number of bytes than
    // its source.
    utf8proc_ssize_t length = utf8proc_encode_char(codepoint, encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(length));
    at += used;
    left -= used;
  }
  return out;
}

std::string normalizeNfkc(std::string_view utf8) {
  // utf8proc refuses invalid UTF-8 whole: each bad byte is replaced first.
  std::string valid;
  utf8::assignRepaired(utf8, valid);
  utf8proc_uint8_t* mapped = nullptr;
  const utf8proc_ssize_t length = utf8proc_map(
      reinterpret_cast<const utf8proc_uint8_t*>(valid.data()),
      static_cast<utf8proc_ssize_t>(valid.size()), &mapped,
      static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_COMPAT));
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
  // Only running out of memory is left to fail: compare the text as it is, then.
  if (length < 0) return valid;
  return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

}  // namespace varlo::platform
