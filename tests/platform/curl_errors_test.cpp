// The kind of a failed libcurl transfer, for the texts of the TLS libraries that the kinds link
// against: OpenSSL on Linux, LibreSSL in macOS's libcurl, and Secure Transport in older ones.
#include "platform/curl_errors_posix.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace varlo::platform {
namespace {

TEST(CurlErrorKindTest, OnlyAConnectionThatEndedBeforeAnyReplyIsAClientStillStarting) {
  struct Case {
    CURLcode code;
    long socketError;  // possibly a former transfer's
    const char* text;
    bool replyBegun;
    ErrorKind kind;
  };
  const auto refused = ErrorKind::connectionRefused;
  const auto other = ErrorKind::other;
  const std::vector<Case> cases = {
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, "Failed to connect to 127.0.0.1 port 50000", false,
       refused},
      {CURLE_COULDNT_CONNECT, ECONNRESET,
       "Failed to connect to 127.0.0.1 port 50000 after 0 ms: Couldn't connect to server", false,
       refused},
      {CURLE_COULDNT_CONNECT, ETIMEDOUT, "Failed to connect to 10.0.0.1 port 50000", false, other},
      // Reset or closed in the TLS handshake, as each library says it.
      {CURLE_SSL_CONNECT_ERROR, 0,
       "LibreSSL SSL_connect: SSL_ERROR_SYSCALL in connection to 127.0.0.1:50000 ", false, refused},
      {CURLE_SSL_CONNECT_ERROR, 0,
       "OpenSSL SSL_connect: SSL_ERROR_SYSCALL in connection to 127.0.0.1:50000 ", false, refused},
      {CURLE_SSL_CONNECT_ERROR, ECONNRESET,
       "OpenSSL SSL_connect: Connection reset by peer in connection to 127.0.0.1:50000 ", false,
       refused},
      {CURLE_SSL_CONNECT_ERROR, 0,
       "OpenSSL/3.0.19: error:0A000126:SSL routines::unexpected eof while reading", false, refused},
      {CURLE_SSL_CONNECT_ERROR, EPIPE, "Send failure: Connection reset by peer", false, refused},
      {CURLE_SSL_CONNECT_ERROR, 0, "Server aborted the SSL handshake", false, refused},
      {CURLE_SSL_CONNECT_ERROR, EPIPE,
       "getpeername() failed with errno 107: Transport endpoint is not connected", false, refused},
      // The peer answered the handshake, with an alert or with something that is not TLS.
      {CURLE_SSL_CONNECT_ERROR, ECONNRESET,
       "OpenSSL/3.0.19: error:0A000410:SSL routines::sslv3 alert handshake failure", false, other},
      {CURLE_SSL_CONNECT_ERROR, 0,
       "OpenSSL/3.0.19: error:0A00010B:SSL routines::wrong version number", false, other},
      {CURLE_SSL_CONNECT_ERROR, 0,
       "LibreSSL/3.3.6: error:1404B42E:SSL routines:ST_CONNECT:tlsv1 alert protocol version", false,
       other},
      // Reset or closed once the request was sent.
      {CURLE_SEND_ERROR, EPIPE, "Send failure: Broken pipe", false, refused},
      {CURLE_RECV_ERROR, ECONNRESET, "Recv failure: Connection reset by peer", false, refused},
      {CURLE_RECV_ERROR, 0, "OpenSSL SSL_read: SSL_ERROR_SYSCALL, errno 104", false, refused},
      {CURLE_GOT_NOTHING, 0, "Empty reply from server", false, refused},
      // Part of the reply had come.
      {CURLE_RECV_ERROR, ECONNRESET, "Recv failure: Connection reset by peer", true, other},
      {CURLE_PARTIAL_FILE, 0, "transfer closed with 86 bytes remaining to read", true, other},
      // A socket error left from a former transfer says nothing of this one.
      {CURLE_RECV_ERROR, ECONNRESET,
       "OpenSSL SSL_read: error:0A000119:SSL routines::decryption failed or bad record mac, "
       "errno 0",
       false, other},
      {CURLE_OPERATION_TIMEDOUT, ECONNRESET,
       "Operation timed out after 1000 milliseconds with 0 bytes received", false, other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(curlErrorKind(c.code, c.socketError, c.text, c.replyBegun), c.kind)
        << c.text << (c.replyBegun ? " (reply begun)" : "");
  }
}

}  // namespace
}  // namespace varlo::platform
