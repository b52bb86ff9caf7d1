#pragma once

#include <curl/curl.h>

namespace varlo::platform {

// Sets an option that takes a text; curl_easy_setopt itself, except in tests.
using TextOptionSetter = CURLcode (*)(CURL* easy, CURLoption option, const char* text);
CURLcode setTextOption(CURL* easy, CURLoption option, const char* text);

// Which protocols a transfer, or its redirects, may use: by name where libcurl knows the named
// option (7.85 and later), else by the older bit mask. macOS 11 and 12 ship a libcurl older than
// that, which would otherwise leave every protocol allowed.
enum class ProtocolRule { transfer, redirects };
CURLcode allowProtocols(CURL* easy, ProtocolRule rule, const char* names, long mask,
                        TextOptionSetter setByName = setTextOption);

}  // namespace varlo::platform
