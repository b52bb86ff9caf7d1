// The WinHTTP client against a loopback server that answers one connection with a fixed reply.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/http.hpp"

namespace varlo::platform {
namespace {

class OneReplyServer {
 public:
  // How the connection ends: after the reply (an empty reply: read the request and never
  // answer), or without a reply: reset once the request has been read, reset at once, closed
  // once the request has been read, or closed once the first bytes have come (a TLS handshake's
  // first message).
  enum class End { afterReply, resetAfterRequest, resetAtOnce, closedAfterRequest, closedAtFirst };

  explicit OneReplyServer(std::string reply, End end = End::afterReply)
      : reply_(std::move(reply)), end_(end) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    int size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~OneReplyServer() {
    closing_ = true;
    if (thread_.joinable()) thread_.join();
    ::closesocket(listener_);
    ::WSACleanup();
  }

  std::string url(const std::string& path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }
  // What the client sent; waits for the connection to be done.
  std::string received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  // Waits in slices until `socket` can be read, so that the test's end can stop the server.
  bool waitReadable(SOCKET socket) {
    for (;;) {
      if (closing_) return false;
      // select overwrites the set with its result, so the set is filled again for each slice.
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(socket, &readable);
      timeval slice{0, 50000};
      if (::select(0, &readable, nullptr, nullptr, &slice) > 0) return true;
    }
  }

  void serve() {
    if (!waitReadable(listener_)) return;
    SOCKET connection = ::accept(listener_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    char buffer[4096];
    std::size_t wanted = end_ == End::resetAtOnce ? 0 : std::string::npos;
    while (received_.size() < wanted && waitReadable(connection)) {
      int got = ::recv(connection, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      received_.append(buffer, got);
      if (end_ == End::closedAtFirst) break;
      auto headersEnd = received_.find("\r\n\r\n");
      if (headersEnd != std::string::npos && wanted == std::string::npos) {
        auto length = received_.find("Content-Length: ");
        wanted =
            headersEnd + 4 +
            (length < headersEnd ? std::strtoul(received_.c_str() + length + 16, nullptr, 10) : 0);
      }
    }
    if (end_ == End::resetAfterRequest || end_ == End::resetAtOnce) {
      const linger abortive{1, 0};  // closing then resets the connection
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                   sizeof abortive);
    }
    if (end_ != End::afterReply) {
      ::closesocket(connection);
      return;
    }
    if (!reply_.empty()) {
      ::send(connection, reply_.data(), static_cast<int>(reply_.size()), 0);
      ::shutdown(connection, SD_SEND);
    }
    while (waitReadable(connection) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
    }
    ::closesocket(connection);
  }

  std::string reply_;
  End end_ = End::afterReply;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> closing_{false};
  std::thread thread_;
  std::string received_;
};

HttpRequest request(std::string method, std::string url) {
  HttpRequest made;
  made.method = std::move(method);
  made.url = std::move(url);
  return made;
}

// Counts overlapping matches too, since each search resumes one character on. Two equal header
// lines in a row share the line break between them, so a search for "\r\nName: v\r\n" that skipped
// whole matches would report 1 instead of 2.
int count(const std::string& text, const std::string& part) {
  int found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(HttpWin32Test, SendsOnlyTheRequestsHeadersAndKeepsNoCookies) {
  // Both rounds share one client, so a cookie kept from the first reply would show up in the
  // second request. The new port does not prevent that, as cookies are not bound to a port.
  HttpClient client(HttpSettings{});
  for (int round = 0; round < 2; ++round) {
    OneReplyServer server(
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nSet-Cookie: session=1\r\nConnection: "
        "close\r\n\r\nhello");
    auto get = request("GET", server.url("lol-gameflow/v1/session?x=1"));
    get.headers.emplace_back("Authorization", "Basic cmlvdDp0");
    auto response = client.send(get);
    ASSERT_TRUE(response.ok()) << response.error().text();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->statusText, "200 OK");
    EXPECT_EQ(response->body, "hello");
    const std::string sent = server.received();
    EXPECT_TRUE(sent.starts_with("GET /lol-gameflow/v1/session?x=1 HTTP/1.1\r\n")) << sent;
    EXPECT_EQ(count(sent, "\r\nAuthorization: Basic cmlvdDp0\r\n"), 1) << sent;
    EXPECT_EQ(count(sent, "Cookie"), 0) << sent;
    // This is a substring count, so it also rules out longer names such as Accept-Encoding.
    EXPECT_EQ(count(sent, "Accept"), 0) << sent;
  }
}

TEST(HttpWin32Test, SendsTheBodyWithItsLengthAndGivesTheStatusText) {
  OneReplyServer server("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  HttpClient client(HttpSettings{});
  auto patch = request("PATCH", server.url("lol-game-settings/v1/input-settings"));
  patch.body = "{\"evtCastSpell1\":\"[q]\"}";
  auto response = client.send(patch);
  ASSERT_TRUE(response.ok()) << response.error().text();
  EXPECT_EQ(response->statusText, "204 No Content");
  const std::string sent = server.received();
  EXPECT_TRUE(sent.starts_with("PATCH /lol-game-settings/v1/input-settings HTTP/1.1\r\n"));
  // The body is 23 bytes: two braces, the quoted name with 15, the colon and the quoted value with
  // 5.
  EXPECT_EQ(count(sent, "\r\nContent-Length: 23\r\n"), 1) << sent;
  EXPECT_TRUE(sent.ends_with("\r\n\r\n{\"evtCastSpell1\":\"[q]\"}")) << sent;
  EXPECT_EQ(count(sent, "Content-Type"), 0) << sent;
}

// A reply without a reason phrase is a good reply, whatever error an earlier call left behind.
TEST(HttpWin32Test, AStatusLineWithoutReasonPhraseIsNoFailure) {
  OneReplyServer server("HTTP/1.1 200 \r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
  HttpClient client(HttpSettings{});
  ::SetLastError(ERROR_ACCESS_DENIED);
  auto response = client.send(request("GET", server.url("x")));
  ASSERT_TRUE(response.ok()) << response.error().text();
  // The space after 200 in the status line must not be left at the end of the text.
  EXPECT_EQ(response->statusText, "200");
  EXPECT_EQ(response->body, "ok");
}

TEST(HttpWin32Test, FollowsNoRedirectWhenNoneAreAllowed) {
  OneReplyServer server(
      "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: "
      "close\r\n\r\n");
  // With no redirects allowed, the 302 itself comes back as a successful response.
  HttpClient client(HttpSettings{.maxRedirects = 0});
  auto response = client.send(request("GET", server.url("api/versions.json")));
  ASSERT_TRUE(response.ok()) << response.error().text();
  EXPECT_EQ(response->statusText, "302 Found");
}

TEST(HttpWin32Test, RefusesRepliesLargerThanTheBound) {
  OneReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" +
                        std::string(100, 'x'));
  // The reply has 100 body bytes against a bound of 10. The send has to fail as a whole, not hand
  // back the first 10.
  HttpClient client(HttpSettings{.maxBodyBytes = 10});
  EXPECT_FALSE(client.send(request("GET", server.url(""))).ok());
}

TEST(HttpWin32Test, FailuresCarryTheWinHttpErrorCode) {
  HttpClient client(HttpSettings{.connectTimeout = std::chrono::seconds(1),
                                 .requestTimeout = std::chrono::seconds(1)});
  std::string closedUrl;
  {
    OneReplyServer closed("HTTP/1.1 200 OK\r\n\r\n");
    closedUrl = closed.url("x");
  }
  auto refused = client.send(request("GET", closedUrl));
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().text().find("12029"), std::string::npos) << refused.error().text();
  EXPECT_EQ(refused.error().kind(), ErrorKind::connectionRefused);

  // Ended before any reply, in the TLS handshake too, as by a client that is still starting.
  using End = OneReplyServer::End;
  struct Ended {
    End end;
    const char* scheme;
  };
  for (const auto& [end, scheme] :
       {Ended{End::resetAfterRequest, "http"}, Ended{End::resetAtOnce, "http"},
        Ended{End::resetAtOnce, "https"}, Ended{End::closedAfterRequest, "http"},
        Ended{End::closedAtFirst, "https"}}) {
    OneReplyServer ending("", end);
    auto ended = client.send(request("GET", ending.url("x", scheme)));
    ASSERT_FALSE(ended.ok());
    EXPECT_EQ(ended.error().kind(), ErrorKind::connectionRefused)
        << static_cast<int>(end) << " " << scheme << ": " << ended.error().text();
  }

  OneReplyServer silent("");
  auto timedOut = client.send(request("GET", silent.url("x")));
  ASSERT_FALSE(timedOut.ok());
  // Windows says ERROR_WINHTTP_TIMEOUT; Wine passes on the socket's WSAETIMEDOUT.
  const std::string& text = timedOut.error().text();
  EXPECT_TRUE(text.ends_with("(error 12002)") || text.ends_with("(error 10060)")) << text;
  EXPECT_EQ(timedOut.error().kind(), ErrorKind::other);

  for (const char* url : {"ftp://127.0.0.1/x", "http://127.0.0.1:12ab/x", "nonsense"}) {
    EXPECT_FALSE(client.send(request("GET", url)).ok()) << url;
  }
  auto injected = request("GET", silent.url("x"));
  injected.headers.emplace_back("Authorization", "Basic x\r\nX-Other: y");
  EXPECT_FALSE(client.send(injected).ok());
}

// scripts/test-windows starts an HTTPS server with a self-signed certificate for this test.
TEST(HttpWin32Test, AcceptsAnyCertificateOnlyWhenToldTo) {
  const char* port = std::getenv("VARLO_TEST_TLS_PORT");
  if (!port) GTEST_SKIP() << "VARLO_TEST_TLS_PORT is not set";
  const std::string url = std::string("https://127.0.0.1:") + port + "/";
  // Verifying first: Wine's WinHTTP pools connections across sessions, so a connection
  // already accepted would be reused.
  HttpClient verifying(HttpSettings{.verifyCertificate = true, .useProxy = false});
  auto refused = verifying.send(request("GET", url));
  ASSERT_FALSE(refused.ok());
  // The search text stops after 121, so it accepts each longer code that starts with those digits.
  EXPECT_NE(refused.error().text().find("(error 121"), std::string::npos) << refused.error().text();

  // The same server and URL now have to work, which shows that the certificate check alone made
  // the first send fail.
  HttpClient trusting(HttpSettings{.verifyCertificate = false, .useProxy = false});
  auto accepted = trusting.send(request("GET", url));
  ASSERT_TRUE(accepted.ok()) << accepted.error().text();
  EXPECT_EQ(accepted->status, 200);
}

}  // namespace
}  // namespace varlo::platform
