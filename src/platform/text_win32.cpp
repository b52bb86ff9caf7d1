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

}  // namespace varlo::platform
