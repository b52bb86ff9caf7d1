#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <winhttp.h>

#include <chrono>

#include "platform/http.hpp"
#include "platform/winhttp_win32.hpp"

namespace varlo::platform {

struct HttpClient::Impl {
  HttpSettings settings;
  HINTERNET session = nullptr;
  // The error code from opening the session, meaningful only while session is null.
  DWORD openFailure = 0;

  ~Impl() {
    if (session) ::WinHttpCloseHandle(session);
  }

  // Everything between opening the request and reading the reply.
  Result<HttpResponse> exchange(HINTERNET request, const HttpRequest& wanted) const;
};

HttpClient::HttpClient(HttpSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
  impl_->session = openSession(settings);
  if (!impl_->session) {
    impl_->openFailure = ::GetLastError();
    return;
  }
  const DWORD connect = milliseconds(settings.connectTimeout);
  const DWORD request = milliseconds(settings.requestTimeout);
  ::WinHttpSetTimeouts(impl_->session, connect, connect, request, request);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::send(const HttpRequest& request) const {
  const std::string what = request.method + " " + request.url;
  if (!impl_->session) return winhttpError(what + ": open a WinHTTP session", impl_->openFailure);
  auto target = splitUrl(request.url);
  if (!target) return target.error();

  // Only names the server; no network traffic happens until the request is sent. Being declared
  // before the request handle, the connection is closed after it.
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
  if (!settings.verifyCertificate && !acceptAnyCertificate(request)) {
    return failed("accept any certificate");
  }
  if (auto added = addHeaders(request, wanted); !added) return added.error();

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
