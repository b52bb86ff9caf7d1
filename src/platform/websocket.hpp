#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/http.hpp"

namespace varlo::platform {

// A WebSocket client connection (RFC 6455) that carries text messages. One thread receives at a
// time; other threads may send or close while it waits.
class WebSocket {
 public:
  struct Impl;
  explicit WebSocket(std::unique_ptr<Impl> impl);
  ~WebSocket();  // closes the connection, as close() does
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Waits, for as long as it takes, for the next text message; pings are answered and binary
  // messages passed over. Nullopt once the connection has closed in order: the server's close
  // frame has come (and been answered), or close() was called, before or during the wait. A broken
  // connection, or a frame that breaks the protocol, is an error, and the connection is closed.
  Result<std::optional<std::string>> receive();

  // Sends one text message.
  Status send(std::string_view text);

  // Sends the close frame and ends the connection, so that a receive() under way on another
  // thread gives nullopt at once. Later calls do nothing.
  void close();

 private:
  std::unique_ptr<Impl> impl_;
};

// Opens a WebSocket connection on the URL of `request` (http: or https:), whose headers go with
// the opening handshake, under the settings of an HttpClient: the certificate check and the proxy
// as they say, `connectTimeout` to connect, `requestTimeout` for the whole opening handshake and
// for each send, `maxBodyBytes` as the largest message taken. The server must answer 101 with
// the handshake's accept key; any other answer is an error that names its status.
Result<std::unique_ptr<WebSocket>> openWebSocket(const HttpSettings& settings,
                                                 const HttpRequest& request);

}  // namespace varlo::platform
