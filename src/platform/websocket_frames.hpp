#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

// The frames of a WebSocket connection (RFC 6455) as its client sees them: what the client sends,
// masked, and the reading of what the server sends into whole messages and control frames. Pure:
// the connection itself moves the bytes.
namespace varlo::platform::websocket {

enum class Opcode : std::uint8_t {
  continuation = 0x0,
  text = 0x1,
  binary = 0x2,
  close = 0x8,
  ping = 0x9,
  pong = 0xA,
};

// The status code of a close frame that ends the connection in order.
inline constexpr std::uint16_t kNormalClosure = 1000;

// One whole frame from the client: final, masked with `mask` as every client frame must be.
std::string clientFrame(Opcode opcode, std::string_view payload,
                        const std::array<unsigned char, 4>& mask);

// The payload of a close frame with `code` and no reason.
std::string closePayload(std::uint16_t code);

// The status code that a close frame's payload holds; none in an empty payload.
std::optional<std::uint16_t> closeCode(std::string_view payload);

// What the server sent: a whole message, its fragments joined, or one control frame.
struct Incoming {
  enum class Kind { text, binary, ping, pong, close };
  Kind kind = Kind::text;
  std::string payload;
};

// Reads the server's bytes, however they were cut, into messages and control frames, in order.
// A frame that breaks the protocol, or a message larger than the limit, is an error that ends the
// reading: the reader keeps giving it. A frame's declared length is checked before its payload
// is taken, so that no more than the limit and one frame's head is ever held.
class MessageReader {
 public:
  explicit MessageReader(std::size_t maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

  void feed(std::string_view bytes);
  // The next message or control frame; nullopt while its bytes have not all come.
  Result<std::optional<Incoming>> next();

 private:
  Result<std::optional<Incoming>> fail(std::string text);

  std::size_t maxMessageBytes_;
  std::string buffer_;
  std::size_t start_ = 0;                     // bytes of buffer_ already read
  std::optional<Incoming::Kind> fragmented_;  // the kind of a message whose fragments are coming
  std::string message_;                       // its fragments so far
  std::optional<Error> failure_;
};

}  // namespace varlo::platform::websocket
