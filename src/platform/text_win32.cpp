#include "platform/text.hpp"
#include "platform/wide_win32.hpp"

namespace varlo::platform {

std::string toLowerSimple(std::string_view utf8) {
  // The conversion is done by hand so that each invalid byte becomes exactly one U+FFFD.
  std::wstring text = widen(utf8);
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  std::wstring lower(text.size(), L'\0');
  // The invariant locale and no linguistic casing: the simple mapping, one character for one.
  int mapped = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length,
                               lower.data(), length, nullptr, nullptr, 0);
  if (mapped != length) {
    // Cannot happen for a mapping that keeps the length; keep at least A to Z right.
    for (auto& c : text) {
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return narrow(text);
  }
  return narrow(lower);
}

std::string normalizeNfkc(std::string_view utf8) {
  const std::wstring text = widen(utf8);  // each invalid byte already one U+FFFD
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The first answer is an estimate of the size; a too small buffer gives the next estimate.
  int size = ::NormalizeString(NormalizationKC, text.data(), length, nullptr, 0);
  for (int tries = 0; size > 0 && tries < 10; ++tries) {
    std::wstring normal(static_cast<std::size_t>(size), L'\0');
    const int written =
        ::NormalizeString(NormalizationKC, text.data(), length, normal.data(), size);
    if (written > 0) {
      normal.resize(static_cast<std::size_t>(written));
      return narrow(normal);
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    size = -written;
  }
  // Only running out of memory is left to fail: compare the text as it is, then.
  return narrow(text);
}

}  // namespace varlo::platform
