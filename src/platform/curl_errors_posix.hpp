#pragma once

#include <curl/curl.h>

#include <string_view>

#include "common/result.hpp"

namespace varlo::platform {

// The kind of a failed transfer, from libcurl's code, the socket's error number, the error text
// and whether any of the reply had come (`replyBegun`). A refused connection, and one that the
// peer closed or reset before any reply, in the TLS handshake too, are `connectionRefused`: a
// client that is still starting does both. Everything else, such as a reply cut short, a TLS
// alert, a reply that is not TLS, or a timeout, is `other`.
ErrorKind curlErrorKind(CURLcode code, long socketError, std::string_view text, bool replyBegun);

}  // namespace varlo::platform
