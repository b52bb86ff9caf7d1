#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "platform/http.hpp"

// The opening handshake of a WebSocket connection (RFC 6455, section 4) as its client makes it.
namespace varlo::platform::websocket {

// The head of the GET that asks to open the connection at the URL of `request`, with its
// headers and the random `key` (16 bytes in Base64). A header holding a line break is refused.
Result<std::string> handshakeRequest(const HttpRequest& request, std::string_view key);

// What the server must give as Sec-WebSocket-Accept for `key`: the Base64 of the SHA-1 of the key
// and the protocol's fixed GUID.
std::string acceptKey(std::string_view key);

// Checks the server's reply head (its status line and headers): 101, an Upgrade to websocket, a
// Connection that upgrades, and the accept key of `key`. A refusal names the status as received.
Status checkHandshakeReply(std::string_view head, std::string_view key);

}  // namespace varlo::platform::websocket
