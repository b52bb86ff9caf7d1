// The protocol masks are deprecated in the libcurl that has their named form, and still the only
// form in the libcurl that macOS 11 and 12 ship.
#define CURL_DISABLE_DEPRECATION 1

#include "platform/curl_options_posix.hpp"

#include <cstdlib>
#include <mutex>

namespace varlo::platform {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLcode setTextOption(CURL* easy, CURLoption option, const char* text) {
  return curl_easy_setopt(easy, option, text);
}

CURLcode allowProtocols(CURL* easy, ProtocolRule rule, const char* names, long mask,
                        TextOptionSetter setByName) {
  const bool transfer = rule == ProtocolRule::transfer;
  const CURLcode named =
      setByName(easy, transfer ? CURLOPT_PROTOCOLS_STR : CURLOPT_REDIR_PROTOCOLS_STR, names);
  if (named != CURLE_UNKNOWN_OPTION) return named;
  return curl_easy_setopt(easy, transfer ? CURLOPT_PROTOCOLS : CURLOPT_REDIR_PROTOCOLS, mask);
}

void setConnectionOptions(CurlOptions& options, const HttpSettings& settings) {
  options.set(CURLOPT_NOSIGNAL, 1L);
  options.set(CURLOPT_CONNECTTIMEOUT_MS, asLong(settings.connectTimeout));
  options.set(CURLOPT_SSL_VERIFYPEER, settings.verifyCertificate ? 1L : 0L);
  options.set(CURLOPT_SSL_VERIFYHOST, settings.verifyCertificate ? 2L : 0L);
  // The standard variable names the bundle to trust instead of the system's certificates.
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle && *bundle) {
    options.set(CURLOPT_CAINFO, bundle);
    options.set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (!settings.useProxy) {
    options.set(CURLOPT_PROXY, "");
    options.set(CURLOPT_NOPROXY, "*");
  }
}

}  // namespace varlo::platform
