#include "platform/winhttp_win32.hpp"

namespace varlo::platform {
namespace {

// Whether nothing accepted the connection, or the peer closed or reset it before any reply. Windows
// says so in WinHTTP's codes, Wine partly in the socket's own. A handshake that the peer ends is
// a failure of the secure channel, and a connection closed once the request was sent leaves a
// reply that cannot be read: WinHTTP says the same of a TLS alert and of a reply that is not
// HTTP, which are then tried again too.
bool endedBeforeAnyReply(DWORD code) {
  return code == ERROR_WINHTTP_CANNOT_CONNECT || code == ERROR_WINHTTP_CONNECTION_ERROR ||
         code == ERROR_WINHTTP_SECURE_CHANNEL_ERROR ||
         code == ERROR_WINHTTP_INVALID_SERVER_RESPONSE || code == WSAECONNREFUSED ||
         code == WSAECONNRESET;
}

}  // namespace

// WinHTTP keeps the texts of its own error codes (12000 and up) in winhttp.dll. Once the reply's
// head has come, no failure is one before the reply.
Error winhttpError(std::string_view what, DWORD code, bool replyBegun) {
  const bool own = code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST;
  Error error = systemError(what, code, own ? ::GetModuleHandleW(L"winhttp.dll") : nullptr);
  if (replyBegun || !endedBeforeAnyReply(code)) return error;
  return Error(error.text(), ErrorKind::connectionRefused);
}

Result<Target> splitUrl(const std::string& url) {
  std::wstring wide = widen(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    DWORD code = ::GetLastError();
    return winhttpError(fill("parse \"%s\"", url), code);
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return Error(fill("unsupported protocol scheme in \"%s\"", url));
  }
  if (parts.dwHostNameLength == 0) return Error(fill("no host in request URL \"%s\"", url));
  Target target;
  target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  target.port = parts.nPort;
  target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (target.path.empty() || target.path[0] != L'/') target.path.insert(0, L"/");
  return target;
}

DWORD milliseconds(std::chrono::seconds duration) {
  return static_cast<DWORD>(std::chrono::milliseconds(duration).count());
}

bool setNumber(HINTERNET handle, DWORD option, DWORD value) {
  return ::WinHttpSetOption(handle, option, &value, sizeof value);
}

Result<std::wstring> headerText(HINTERNET request, DWORD query) {
  DWORD size = 0;
  // Asked for its size alone, a header fails with ERROR_INSUFFICIENT_BUFFER; an empty one may
  // succeed at once, and then the last error is some earlier call's and means nothing.
  if (::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                            WINHTTP_NO_HEADER_INDEX)) {
    return std::wstring();
  }
  DWORD code = ::GetLastError();
  if (code == ERROR_WINHTTP_HEADER_NOT_FOUND) return std::wstring();
  if (code != ERROR_INSUFFICIENT_BUFFER) {
    return winhttpError("read the status line", code, /*replyBegun=*/true);
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    code = ::GetLastError();
    return winhttpError("read the status line", code, /*replyBegun=*/true);
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

HINTERNET openSession(const HttpSettings& settings) {
  auto open = [](DWORD access) {
    return ::WinHttpOpen(L"varlo", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  };
  if (!settings.useProxy) return open(WINHTTP_ACCESS_TYPE_NO_PROXY);
  // The system's proxy settings; automatic detection exists from Windows 8.1 on.
  if (HINTERNET session = open(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY)) return session;
  return open(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
}

bool acceptAnyCertificate(HINTERNET request) {
  return setNumber(request, WINHTTP_OPTION_SECURITY_FLAGS,
                   SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                       SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                       SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE);
}

Status addHeaders(HINTERNET request, const HttpRequest& wanted) {
  for (const auto& [name, value] : wanted.headers) {
    // A line break would let a value add headers of its own.
    if ((name + value).find_first_of("\r\n") != std::string::npos) {
      return Error(fill("line break in header %s", name));
    }
    std::wstring line = widen(name + ": " + value);
    if (!::WinHttpAddRequestHeaders(request, line.c_str(), static_cast<DWORD>(line.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD)) {
      DWORD code = ::GetLastError();
      return winhttpError(fill("add header %s", name), code);
    }
  }
  return {};
}

}  // namespace varlo::platform
