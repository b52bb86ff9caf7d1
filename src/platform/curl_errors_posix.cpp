#include "platform/curl_errors_posix.hpp"

#include <cerrno>
#include <cstring>

namespace varlo::platform {
namespace {

// Whether the text tells that the connection itself ended, and not that the peer said something.
// libcurl names the socket's error in the text of the transfer that met it, while the error
// number may be a former transfer's. A connection reset at once may be gone before libcurl asks
// for the peer's address, which then fails as not connected. A TLS handshake that the peer ends
// without a word is "SSL_ERROR_SYSCALL" in OpenSSL and LibreSSL (macOS) with no error number at
// all; OpenSSL 3 may also call an orderly end an "unexpected eof"; Secure Transport says the
// server aborted.
bool tellsOfAnEndedConnection(std::string_view text) {
  for (std::string_view sign :
       {std::string_view(std::strerror(ECONNRESET)), std::string_view(std::strerror(EPIPE)),
        std::string_view(std::strerror(ENOTCONN)), std::string_view("SSL_ERROR_SYSCALL"),
        std::string_view("unexpected eof while reading"),
        std::string_view("Server aborted the SSL handshake")}) {
    if (text.find(sign) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

ErrorKind curlErrorKind(CURLcode code, long socketError, std::string_view text, bool replyBegun) {
  // libcurl keeps the socket's last error from one transfer to the next: it tells of this one
  // only with the code that says that connecting failed. A reset that comes while libcurl still
  // waits for the connection to be made fails the connecting too.
  if (code == CURLE_COULDNT_CONNECT && (socketError == ECONNREFUSED || socketError == ECONNRESET)) {
    return ErrorKind::connectionRefused;
  }
  if (replyBegun) return ErrorKind::other;
  switch (code) {
    case CURLE_GOT_NOTHING:  // closed once the request was sent, with not a byte in reply
      return ErrorKind::connectionRefused;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return tellsOfAnEndedConnection(text) ? ErrorKind::connectionRefused : ErrorKind::other;
    default:
      return ErrorKind::other;
  }
}

}  // namespace varlo::platform
