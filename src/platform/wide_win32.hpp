#pragma once

// Helpers shared by the Windows bodies of the platform services: Windows speaks UTF-16, the rest
// of the program UTF-8.

#include <windows.h>

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace varlo::platform {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// "<what>: <the system's text for code> (error <code>)". Read GetLastError() into a variable
// first: the order in which call arguments are evaluated is unspecified.
Error systemError(std::string_view what, DWORD code, HMODULE messages = nullptr);

// Closes a kernel handle when it goes out of scope.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE handle = nullptr) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace varlo::platform
