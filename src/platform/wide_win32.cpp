/*
 * Carries strings between the program's UTF-8 and the wide strings of Windows, and builds readable
 * errors from system error codes.
 */
#include "platform/wide_win32.hpp"

#include "platform/text.hpp"

namespace varlo::platform {

std::wstring widen(std::string_view utf8) {
  // wchar_t has 16 bits on Windows, so the units are copied one for one, surrogate pairs included.
  std::u16string utf16 = utf8ToUtf16(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(std::wstring_view utf16) {
  return utf16ToUtf8(std::u16string(utf16.begin(), utf16.end()));
}

Error systemError(std::string_view what, DWORD code, HMODULE messages) {
  DWORD source = messages ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
  wchar_t* text = nullptr;
  DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | source | FORMAT_MESSAGE_IGNORE_INSERTS,
                       messages, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When no text is found, the length is 0 and the pointer stays null: the error then gives the
  // code alone.
  std::wstring message(text ? text : L"", length);
  if (text) ::LocalFree(text);
  // System messages usually end in a line break, which would split the error before its code.
  while (!message.empty() &&
         (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  std::string out(what);
  out += ": ";
  if (!message.empty()) out += narrow(message) + " ";
  out += "(error " + std::to_string(code) + ")";
  return Error(out);
}

}  // namespace varlo::platform
