#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

#include "common/result.hpp"
#include "platform/http.hpp"

namespace varlo::platform {

// libcurl's global set-up, once per process, before the first handle is made.
void initCurlOnce();

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// Sets an option that takes a text; curl_easy_setopt itself, except in tests.
using TextOptionSetter = CURLcode (*)(CURL* easy, CURLoption option, const char* text);
CURLcode setTextOption(CURL* easy, CURLoption option, const char* text);

// Which protocols a transfer, or its redirects, may use: by name where libcurl knows the named
// option (7.85 and later), else by the older bit mask. macOS 11 and 12 ship a libcurl older than
// that, which would otherwise leave every protocol allowed.
enum class ProtocolRule { transfer, redirects };
CURLcode allowProtocols(CURL* easy, ProtocolRule rule, const char* names, long mask,
                        TextOptionSetter setByName = setTextOption);

// Sets options one after another and keeps the first that libcurl refuses: a transfer is never
// made with an option silently missing (such as a protocol rule that an older libcurl lacks).
class CurlOptions {
 public:
  explicit CurlOptions(CURL* easy) : easy_(easy) {}

  template <typename Value>
  void set(CURLoption option, Value value) {
    check(curl_easy_setopt(easy_, option, value),
          [&] { return "option " + std::to_string(static_cast<int>(option)); });
  }
  void allow(ProtocolRule rule, const char* names, long mask) {
    check(allowProtocols(easy_, rule, names, mask), [&] { return std::string("protocols"); });
  }
  Status status() const { return status_; }

 private:
  template <typename Naming>
  void check(CURLcode code, Naming what) {
    if (code == CURLE_OK || !status_) return;
    status_ = Error("unable to set HTTP " + what() + ": " + curl_easy_strerror(code));
  }

  CURL* easy_;
  Status status_;
};

inline long asLong(std::chrono::milliseconds duration) {
  return static_cast<long>(duration.count());
}

// How a handle reaches its server, as `settings` say: the bound on connecting, the certificate
// check (with the bundle that SSL_CERT_FILE names) and the proxy; no signals.
void setConnectionOptions(CurlOptions& options, const HttpSettings& settings);

}  // namespace varlo::platform
