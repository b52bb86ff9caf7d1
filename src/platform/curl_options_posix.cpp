// The protocol masks are deprecated in the libcurl that has their named form, and still the only
// form in the libcurl that macOS 11 and 12 ship.
#define CURL_DISABLE_DEPRECATION 1

#include "platform/curl_options_posix.hpp"

namespace varlo::platform {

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

}  // namespace varlo::platform
