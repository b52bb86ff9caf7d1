#include "platform/websocket_frames.hpp"

#include "common/utf8.hpp"

namespace varlo::platform::websocket {
namespace {

constexpr unsigned char kFinal = 0x80;
constexpr unsigned char kReserved = 0x70;
constexpr unsigned char kMasked = 0x80;
constexpr std::size_t kMaxControlPayload = 125;

bool isControl(unsigned opcode) {
  return opcode >= 0x8;
}

bool validUtf8(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    std::size_t length = utf8::validLength(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

}  // namespace

std::string clientFrame(Opcode opcode, std::string_view payload,
                        const std::array<unsigned char, 4>& mask) {
  std::string frame;
  frame.reserve(payload.size() + 14);
  frame.push_back(static_cast<char>(kFinal | static_cast<unsigned char>(opcode)));
  const std::uint64_t size = payload.size();
  if (size < 126) {
    frame.push_back(static_cast<char>(kMasked | size));
  } else if (size <= 0xFFFF) {
    frame.push_back(static_cast<char>(kMasked | 126));
    for (int shift = 8; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  } else {
    frame.push_back(static_cast<char>(kMasked | 127));
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  }
  for (unsigned char byte : mask) frame.push_back(static_cast<char>(byte));
  for (std::size_t i = 0; i < payload.size(); ++i) {
    frame.push_back(static_cast<char>(static_cast<unsigned char>(payload[i]) ^ mask[i % 4]));
  }
  return frame;
}

std::string closePayload(std::uint16_t code) {
  return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::optional<std::uint16_t> closeCode(std::string_view payload) {
  if (payload.size() < 2) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(payload[0]) << 8 |
                                    static_cast<unsigned char>(payload[1]));
}

void MessageReader::feed(std::string_view bytes) {
  if (failure_) return;
  // What was read is dropped once it is most of the buffer, so that the buffer stays small.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

Result<std::optional<Incoming>> MessageReader::fail(std::string text) {
  failure_ = Error("WebSocket protocol error: " + std::move(text));
  buffer_.clear();
  message_.clear();
  start_ = 0;
  return *failure_;
}

Result<std::optional<Incoming>> MessageReader::next() {
  for (;;) {
    if (failure_) return *failure_;
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    if (rest.size() < 2) return std::optional<Incoming>();
    const auto first = static_cast<unsigned char>(rest[0]);
    const auto second = static_cast<unsigned char>(rest[1]);
    const bool final = (first & kFinal) != 0;
    const unsigned opcode = first & 0x0F;
    if ((first & kReserved) != 0) return fail("reserved bits set");
    if (second & kMasked) return fail("masked frame from the server");
    if (opcode > 0xA || (opcode > 0x2 && opcode < 0x8)) {
      return fail("unknown opcode " + std::to_string(opcode));
    }

    std::size_t headSize = 2;
    std::uint64_t length = second & 0x7F;
    if (length >= 126) {
      const std::size_t lengthBytes = length == 126 ? 2 : 8;
      if (rest.size() < 2 + lengthBytes) return std::optional<Incoming>();
      length = 0;
      for (std::size_t i = 0; i < lengthBytes; ++i) {
        length = length << 8 | static_cast<unsigned char>(rest[2 + i]);
      }
      if (length >> 63) return fail("frame length out of range");
      headSize += lengthBytes;
    }

    if (isControl(opcode)) {
      if (!final) return fail("fragmented control frame");
      if (length > kMaxControlPayload) return fail("control frame longer than 125 bytes");
    } else {
      if (opcode == 0 && !fragmented_) return fail("continuation frame without a message");
      if (opcode != 0 && fragmented_) return fail("new message inside a fragmented one");
      if (length > maxMessageBytes_ - message_.size()) {
        return fail("message larger than the limit of " + std::to_string(maxMessageBytes_) +
                    " bytes");
      }
    }
    if (rest.size() - headSize < length) return std::optional<Incoming>();
    const std::string_view payload = rest.substr(headSize, static_cast<std::size_t>(length));
    start_ += headSize + payload.size();

    switch (opcode) {
      case 0x8:
        if (payload.size() == 1) return fail("close frame with a one-byte payload");
        return std::optional<Incoming>(Incoming{Incoming::Kind::close, std::string(payload)});
      case 0x9:
        return std::optional<Incoming>(Incoming{Incoming::Kind::ping, std::string(payload)});
      case 0xA:
        return std::optional<Incoming>(Incoming{Incoming::Kind::pong, std::string(payload)});
      default:
        break;
    }
    if (opcode != 0) fragmented_ = opcode == 0x1 ? Incoming::Kind::text : Incoming::Kind::binary;
    message_.append(payload);
    if (!final) continue;
    Incoming message{*fragmented_, std::move(message_)};
    message_.clear();
    fragmented_.reset();
    if (message.kind == Incoming::Kind::text && !validUtf8(message.payload)) {
      return fail("text message that is not UTF-8");
    }
    return std::optional<Incoming>(std::move(message));
  }
}

}  // namespace varlo::platform::websocket
