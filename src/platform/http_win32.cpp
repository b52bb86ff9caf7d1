#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <winhttp.h>

#include <chrono>

#include "platform/http.hpp"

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

// WinHTTP keeps the texts of its own error codes (12000 and up) in winhttp.dll. Once the reply's
// head has come, no failure is one before the reply.
Error winhttpError(std::string_view what, DWORD code, bool replyBegun = false) {
  const bool own = code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST;
  Error error = systemError(what, code, own ? ::GetModuleHandleW(L"winhttp.dll") : nullptr);
  if (replyBegun || !endedBeforeAnyReply(code)) return error;
  return Error(error.text(), ErrorKind::connectionRefused);
}

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_) ::WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
};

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

}  // namespace

struct HttpClient::Impl {
  HttpSettings settings;
  HINTERNET session = nullptr;
  DWORD openFailure = 0;

  ~Impl() {
    if (session) ::WinHttpCloseHandle(session);
  }

  // Everything between opening the request and reading the reply.
  Result<HttpResponse> exchange(HINTERNET request, const HttpRequest& wanted) const;
};

HttpClient::HttpClient(HttpSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  auto open = [](DWORD access) {
    return ::WinHttpOpen(L"varlo", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  };
  if (!settings.useProxy) {
    impl_->session = open(WINHTTP_ACCESS_TYPE_NO_PROXY);
  } else {
    // The system's proxy settings; automatic detection exists from Windows 8.1 on.
    impl_->session = open(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY);
    if (!impl_->session) impl_->session = open(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
  }
  if (!impl_->session) {
    impl_->openFailure = ::GetLastError();
    return;
  }
  const DWORD connect = milliseconds(settings.connectTimeout);
  const DWORD request = milliseconds(settings.requestTimeout);
  ::WinHttpSetTimeouts(impl_->session, connect, connect, request, request);
}

HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::send(const HttpRequest& request) const {
  const std::string what = request.method + " " + request.url;
  if (!impl_->session) return winhttpError(what + ": open a WinHTTP session", impl_->openFailure);
  auto target = splitUrl(request.url);
  if (!target) return target.error();

  InternetHandle connection(
      ::WinHttpConnect(impl_->session, target->host.c_str(), target->port, 0));
  if (!connection.get()) {
    DWORD code = ::GetLastError();
    return winhttpError(what, code);
  }
  InternetHandle handle(::WinHttpOpenRequest(
      connection.get(), widen(request.method).c_str(), target->path.c_str(), nullptr,
      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, target->secure ? WINHTTP_FLAG_SECURE : 0));
  if (!handle.get()) {
    DWORD code = ::GetLastError();
    return winhttpError(what, code);
  }
  auto response = impl_->exchange(handle.get(), request);
  if (!response) return wrap(what + ": %s", response.error());
  return response;
}

Result<HttpResponse> HttpClient::Impl::exchange(HINTERNET request,
                                                const HttpRequest& wanted) const {
  const auto started = std::chrono::steady_clock::now();
  bool replyBegun = false;
  auto failed = [&replyBegun](std::string_view step) {
    DWORD code = ::GetLastError();
    return winhttpError(step, code, replyBegun);
  };

  DWORD disabled = WINHTTP_DISABLE_COOKIES;
  if (settings.maxRedirects <= 0) {
    disabled |= WINHTTP_DISABLE_REDIRECTS;
  } else if (!setNumber(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS,
                        static_cast<DWORD>(settings.maxRedirects))) {
    return failed("limit redirects");
  }
  if (!setNumber(request, WINHTTP_OPTION_DISABLE_FEATURE, disabled)) {
    return failed("turn off cookies and redirects");
  }
  // Waiting for the reply's head is bounded apart from the waits that WinHttpSetTimeouts sets.
  if (!setNumber(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT,
                 milliseconds(settings.requestTimeout))) {
    return failed("bound the wait for the reply");
  }
  if (!settings.verifyCertificate &&
      !setNumber(request, WINHTTP_OPTION_SECURITY_FLAGS,
                 SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID |
                     SECURITY_FLAG_IGNORE_CERT_DATE_INVALID |
                     SECURITY_FLAG_IGNORE_CERT_WRONG_USAGE)) {
    return failed("accept any certificate");
  }

  for (const auto& [name, value] : wanted.headers) {
    // A line break would let a value add headers of its own.
    if ((name + value).find_first_of("\r\n") != std::string::npos) {
      return Error(fill("line break in header %s", name));
    }
    std::wstring line = widen(name + ": " + value);
    if (!::WinHttpAddRequestHeaders(request, line.c_str(), static_cast<DWORD>(line.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD)) {
      return failed(fill("add header %s", name));
    }
  }

  const std::string* body = wanted.body ? &*wanted.body : nullptr;
  if (body && body->size() > MAXDWORD) return Error("request body too large");
  const DWORD bodyLength = body ? static_cast<DWORD>(body->size()) : 0;
  if (!::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            body ? const_cast<char*>(body->data()) : WINHTTP_NO_REQUEST_DATA,
                            bodyLength, bodyLength, 0)) {
    return failed("send the request");
  }
  if (!::WinHttpReceiveResponse(request, nullptr)) return failed("receive the reply");
  replyBegun = true;

  HttpResponse response;
  DWORD status = 0, size = sizeof status;
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return failed("read the status code");
  }
  response.status = static_cast<int>(status);
  auto reason = headerText(request, WINHTTP_QUERY_STATUS_TEXT);
  if (!reason) return reason.error();
  response.statusText = std::to_string(status);
  if (!reason->empty()) response.statusText.append(1, ' ').append(narrow(*reason));

  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::WinHttpReadData(request, buffer, sizeof buffer, &got)) return failed("read the reply");
    if (got == 0) return response;
    if (got > settings.maxBodyBytes - response.body.size()) {
      return Error("reply larger than " + std::to_string(settings.maxBodyBytes) + " bytes");
    }
    response.body.append(buffer, got);
    // WinHTTP bounds each wait; this bounds a reply that trickles in.
    if (std::chrono::steady_clock::now() - started > settings.requestTimeout) {
      return winhttpError("read the reply", ERROR_WINHTTP_TIMEOUT);
    }
  }
}

}  // namespace varlo::platform
