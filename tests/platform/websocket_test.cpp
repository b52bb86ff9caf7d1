// The POSIX WebSocket connection against a scripted server on a plain TCP port: what it answers,
// what it gives, and what it sends back.
#include "platform/websocket.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/websocket_handshake_posix.hpp"

namespace varlo::platform {
namespace {

// A frame from the server: unmasked, short.
std::string frame(unsigned char first, std::string_view payload) {
  // The length has one byte here, so a payload must stay below 126 bytes.
  return std::string{static_cast<char>(first), static_cast<char>(payload.size())}.append(payload);
}

// Accepts one connection, answers its upgrade with 101 and `script`, and keeps what the client
// sends afterwards until it ends the connection.
class ScriptedServer {
 public:
  // The socket is listening before the constructor returns, so a client can connect at once, even
  // if the thread has not reached accept yet. The thread starts last because serve() uses the
  // listener.
  explicit ScriptedServer(std::string script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    // The port was left at 0, so bind picked a free one; it is read back here for request().
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedServer() {
    ::shutdown(listener_, SHUT_RDWR);
    // The thread may have been joined by clientFrames() already. The listener is closed only after
    // the join, as serve() may still be using it.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }

  HttpRequest request() const {
    return *newHttpRequest("GET", "http://127.0.0.1:" + std::to_string(port_) + "/");
  }
  // The frames the client sent after the handshake, unmasked, as "<opcode>:<payload>"; each
  // must have been masked. Waits for the client to end the connection.
  std::vector<std::string> clientFrames() {
    // The server's thread is the one that writes received_, so after the join it can be read
    // without a lock.
    if (thread_.joinable()) thread_.join();
    std::vector<std::string> frames;
    std::string_view rest = received_;
    // Six bytes are the smallest masked frame: two of head and four of mask. Just the short length
    // form is understood, so tests must have the client send less than 126 bytes per frame.
    while (rest.size() >= 6) {
      const std::size_t length = static_cast<unsigned char>(rest[1]) & 0x7F;
      EXPECT_NE(static_cast<unsigned char>(rest[1]) & 0x80, 0) << "an unmasked client frame";
      std::string payload(rest.substr(6, length));
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] ^= rest[2 + i % 4];
      frames.push_back(std::to_string(static_cast<unsigned char>(rest[0]) & 0x0F) + ":" + payload);
      // A payload cut short would make the frame longer than what is left, and remove_prefix must
      // not go past the end.
      rest.remove_prefix(std::min(rest.size(), 6 + length));
    }
    return frames;
  }

 private:
  void serve() {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string head;
    char buffer[4096];
    // The request may come in several reads; the blank line ends its head.
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      head.append(buffer, static_cast<std::size_t>(got));
    }
    // 19 is the length of "Sec-WebSocket-Key: ", so keyAt points at the key itself.
    const auto keyAt = head.find("Sec-WebSocket-Key: ") + 19;
    const std::string key = head.substr(keyAt, head.find("\r\n", keyAt) - keyAt);
    // The script goes out in the same write as the handshake reply, so its first frames can reach
    // the client together with the head. The client has to keep those bytes for its first
    // receive().
    const std::string reply =
        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Accept: " +
        websocket::acceptKey(key) + "\r\n\r\n" + script_;
    (void)!::write(connection, reply.data(), reply.size());
    // Runs until the client ends the connection, which is what clientFrames() waits for.
    for (ssize_t got; (got = ::read(connection, buffer, sizeof buffer)) > 0;) {
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(connection);
  }

  std::string script_;
  int listener_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// The HTTP body limit also bounds a WebSocket message; 17 bytes are one too many.
HttpSettings smallMessages() {
  HttpSettings settings;
  settings.maxBodyBytes = 16;
  return settings;
}

TEST(WebSocketTest, AnswersPingsJoinsFragmentsAndAnswersTheServersClose) {
  // The pong arrives between the two fragments and must not disturb them. The closing payload
  // 0x03e9 is code 1001.
  ScriptedServer server(frame(0x89, "beat") + frame(0x01, "[8,") + frame(0x8A, "") +
                        frame(0x80, "\"t\"]") + frame(0x82, "\x01") + frame(0x81, "next") +
                        frame(0x88, "\x03\xe9"));
  auto socket = openWebSocket(smallMessages(), server.request());
  ASSERT_TRUE(socket.ok()) << socket.error().text();
  auto first = (*socket)->receive();
  ASSERT_TRUE(first.ok()) << first.error().text();
  EXPECT_EQ(*first, "[8,\"t\"]");
  auto second = (*socket)->receive();
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, "next") << "binary messages are passed over";
  auto closed = (*socket)->receive();
  ASSERT_TRUE(closed.ok()) << closed.error().text();
  // A close by the server is a normal end: a successful result without a message, not an error.
  EXPECT_EQ(*closed, std::nullopt);
  EXPECT_FALSE((*socket)->send("late").ok());
  // Opcode 10 is the pong, carrying the ping's payload, and opcode 8 returns the server's close
  // code. The refused "late" must not show up here.
  EXPECT_EQ(server.clientFrames(), (std::vector<std::string>{"10:beat", "8:\x03\xe9"}));
}

TEST(WebSocketTest, AProtocolErrorOrAMessageOverTheLimitFailsAndClosesTheConnection) {
  // Both failures are answered with 0x03ea, code 1002, the message over the limit included.
  const struct {
    std::string script;
    std::string error;
    std::string close;
  } cases[] = {
      {"\x81\x81\x01\x02\x03\x04\x05", "WebSocket protocol error: masked frame from the server",
       "8:\x03\xea"},
      {frame(0x81, std::string(17, 'x')),
       "WebSocket protocol error: message larger than the limit of 16 bytes", "8:\x03\xea"},
  };
  for (const auto& c : cases) {
    ScriptedServer server(c.script);
    auto socket = openWebSocket(smallMessages(), server.request());
    ASSERT_TRUE(socket.ok()) << socket.error().text();
    auto failed = (*socket)->receive();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), c.error);
    // clientFrames() returns only once the client has ended the connection. As the socket object
    // still exists here, this also shows that the failure itself closed it.
    EXPECT_EQ(server.clientFrames(), std::vector<std::string>{c.close});
  }
}

TEST(WebSocketTest, CloseFromAnotherThreadEndsAWaitingReceive) {
  // With an empty script the server sends nothing after the handshake, so only close() can end the
  // receive.
  ScriptedServer server("");
  auto socket = openWebSocket(HttpSettings{}, server.request());
  ASSERT_TRUE(socket.ok()) << socket.error().text();
  ASSERT_TRUE((*socket)->send(R"([5,"OnJsonApiEvent"])").ok());
  // close() may run before receive() starts waiting or during the wait; the result must be the
  // same. The send comes before the thread starts, which fixes the order of the frames checked
  // below: the text, then a close with 0x03e8, code 1000.
  std::thread closer([&] { (*socket)->close(); });
  auto ended = (*socket)->receive();
  closer.join();
  ASSERT_TRUE(ended.ok()) << ended.error().text();
  EXPECT_EQ(*ended, std::nullopt);
  EXPECT_EQ(server.clientFrames(),
            (std::vector<std::string>{"1:[5,\"OnJsonApiEvent\"]", "8:\x03\xe8"}));
}

}  // namespace
}  // namespace varlo::platform
