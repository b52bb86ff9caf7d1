#pragma once

// What the Windows bodies of HTTP and of WebSocket share: WinHTTP's handles, errors and settings.

#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <winhttp.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "platform/http.hpp"

namespace varlo::platform {

// The error of a WinHTTP call, its text from winhttp.dll for WinHTTP's own codes. A connection
// that nothing accepted, or that the peer closed or reset before any reply (`replyBegun` false),
// is ErrorKind::connectionRefused.
Error winhttpError(std::string_view what, DWORD code, bool replyBegun = false);

// Closes a WinHTTP handle when it goes out of scope.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_) ::WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  HINTERNET release() { return std::exchange(handle_, nullptr); }

 private:
  HINTERNET handle_;
};

// Where a URL sends a request.
struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
};

Result<Target> splitUrl(const std::string& url);

DWORD milliseconds(std::chrono::seconds duration);
bool setNumber(HINTERNET handle, DWORD option, DWORD value);

// A reply header's text as WinHTTP gives it; empty when the reply has none.
Result<std::wstring> headerText(HINTERNET request, DWORD query);

// A WinHTTP session with the proxy that `settings` asks for: none, or the system's. Null on
// failure, with GetLastError() set.
HINTERNET openSession(const HttpSettings& settings);

// Makes `request` accept any certificate: neither its chain nor its name is checked.
bool acceptAnyCertificate(HINTERNET request);

// Adds the request's headers; a header holding a line break is refused.
Status addHeaders(HINTERNET request, const HttpRequest& wanted);

}  // namespace varlo::platform
