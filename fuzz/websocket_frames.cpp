// The reading of a WebSocket server's bytes into messages and control frames: whatever the bytes
// and however they are cut, the reader gives the same messages, none over its limit, text only
// as UTF-8, control frames of 125 bytes at the most, and an error once that it keeps giving.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.hpp"
#include "platform/websocket_frames.hpp"

namespace {

using varlo::platform::websocket::Incoming;
using varlo::platform::websocket::MessageReader;

void check(bool promise) {
  if (!promise) std::abort();
}

bool isUtf8(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const std::size_t length = varlo::utf8::validLength(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

// What the reader gives for `bytes` fed `piece` bytes at a time: the items, then "!" and the
// error's text when it fails.
std::vector<std::string> read(std::string_view bytes, std::size_t piece, std::size_t limit) {
  MessageReader reader(limit);
  std::vector<std::string> out;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.feed(bytes.substr(at, piece));
    for (;;) {
      auto next = reader.next();
      if (!next) {
        out.push_back("!" + next.error().text());
        check(!reader.next().ok());
        return out;
      }
      if (!*next) break;
      const Incoming& item = **next;
      switch (item.kind) {
        case Incoming::Kind::text:
          check(isUtf8(item.payload));
          [[fallthrough]];
        case Incoming::Kind::binary:
          check(item.payload.size() <= limit);
          break;
        default:
          check(item.payload.size() <= 125);
      }
      out.push_back(std::to_string(static_cast<int>(item.kind)) + ":" + item.payload);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = data[0] % 16 + 1;
  const std::size_t limit = std::size_t{1} << (data[0] >> 4);  // 1 byte to 32 KiB
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  check(read(bytes, piece, limit) == read(bytes, bytes.size() + 1, limit));
  return 0;
}
