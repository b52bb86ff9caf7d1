/*
 * Checks the client's side of the WebSocket opening handshake as text, without a connection: the
 * accept key, the request head and the judgement of the server's reply. All three use the same
 * sample key, so the expected strings are fixed. A real connection would send the head from
 * handshakeRequest and pass the reply's head with the same key to checkHandshakeReply.
 */
#include "platform/websocket_handshake_posix.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varlo::platform::websocket {
namespace {

// RFC 6455, 1.3: the sample key and its accept key.
constexpr char kKey[] = "dGhlIHNhbXBsZSBub25jZQ==";
constexpr char kAccept[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

TEST(WebSocketHandshakeTest, AcceptKeyIsTheBase64OfTheSha1OfKeyAndGuid) {
  EXPECT_EQ(acceptKey(kKey), kAccept);
}

TEST(WebSocketHandshakeTest, RequestAsksForTheUpgradeWithTheRequestsHeaders) {
  auto request = newHttpRequest("GET", "https://127.0.0.1:2999/");
  ASSERT_TRUE(request.ok());
  request->headers.emplace_back("Authorization", "Basic cmlvdDp0");
  auto head = handshakeRequest(*request, kKey);
  ASSERT_TRUE(head.ok()) << head.error().text();
  EXPECT_EQ(*head,
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:2999\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\nAuthorization: Basic cmlvdDp0\r\n\r\n");

  // The query stays in the request line and the fragment "#top" is dropped. Host carries the port
  // even where it is the default one for http.
  auto deeper = newHttpRequest("GET", "http://127.0.0.1:80/events?x=1#top");
  ASSERT_TRUE(deeper.ok());
  auto deeperHead = handshakeRequest(*deeper, kKey);
  ASSERT_TRUE(deeperHead.ok());
  EXPECT_TRUE(deeperHead->starts_with("GET /events?x=1 HTTP/1.1\r\nHost: 127.0.0.1:80\r\n"));

  // Written out as it is, this value would end its line and add a header of its own. The whole
  // request is refused, and the error names the header.
  request->headers.emplace_back("X-Sneaky", "a\r\nInjected: yes");
  auto refused = handshakeRequest(*request, kKey);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "line break in header X-Sneaky");
}

TEST(WebSocketHandshakeTest, ReplyMustUpgradeWithTheAcceptKey) {
  const std::string accept = std::string("Sec-WebSocket-Accept: ") + kAccept + "\r\n";
  // The second case shows what may vary: the reason phrase, the letter case of names and values,
  // the space after the colon, and further entries in Connection. A missing accept key gives the
  // same error as a wrong one, here the request's own key sent back.
  const struct {
    std::string head;
    std::string error;  // empty: accepted
  } cases[] = {
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
           accept + "\r\n",
       ""},
      {"HTTP/1.1 101 OK\r\nupgrade:WebSocket\r\nconnection: keep-alive, Upgrade\r\n" + accept +
           "\r\n",
       ""},
      {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
       "WebSocket upgrade refused: 401 Unauthorized"},
      {"HTTP/1.1 503 Service Unavailable\r\n\r\n",
       "WebSocket upgrade refused: 503 Service Unavailable"},
      {"HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n" + accept + "\r\n",
       "WebSocket upgrade answered without an upgrade"},
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: close\r\n" + accept +
           "\r\n",
       "WebSocket upgrade answered without an upgrade"},
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
       "Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
       "WebSocket upgrade answered with a wrong accept key"},
      {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n",
       "WebSocket upgrade answered with a wrong accept key"},
  };
  // An accepted reply is turned into an empty string, so one comparison covers both outcomes.
  for (const auto& c : cases) {
    auto checked = checkHandshakeReply(c.head, kKey);
    EXPECT_EQ(checked.ok() ? std::string() : checked.error().text(), c.error) << c.head;
  }
}

}  // namespace
}  // namespace varlo::platform::websocket
