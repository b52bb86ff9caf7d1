/*
 * Checks both directions of the WebSocket framing on plain strings, with no socket involved.
 * clientFrame is compared byte by byte with known frames, and MessageReader is fed bytes that
 * serverFrame or a literal lays out as a server would send them. readAll drives the reader and
 * turns each result into a short string such as "ping:beat" or "error: ...", so a test compares
 * one list that also shows the order. The last test drives a reader by hand, since readAll stops
 * at the first error.
 */
#include "platform/websocket_frames.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::platform::websocket {
namespace {

using Kind = Incoming::Kind;

// A frame from the server: unmasked, with the length in the shortest form unless `longForm`.
std::string serverFrame(unsigned char first, std::string_view payload) {
  std::string frame(1, static_cast<char>(first));
  // A length up to 125 fits the second byte itself; 126 and 127 there announce a longer length
  // field instead.
  if (payload.size() < 126) {
    frame.push_back(static_cast<char>(payload.size()));
  } else if (payload.size() <= 0xFFFF) {
    frame.push_back(static_cast<char>(126));
    // The high byte goes first: 300 is 0x012C and becomes 126, 0x01, 0x2C.
    frame.push_back(static_cast<char>(payload.size() >> 8));
    frame.push_back(static_cast<char>(payload.size() & 0xFF));
  } else {
    frame.push_back(static_cast<char>(127));
    // Eight bytes, highest first. The size is widened to 64 bits because a shift by 56 would be
    // undefined on a 32-bit size_t.
    for (int shift = 56; shift >= 0; shift -= 8) {
      frame.push_back(static_cast<char>(static_cast<std::uint64_t>(payload.size()) >> shift));
    }
  }
  return frame.append(payload);
}

// Everything the reader gives for `bytes` fed in pieces of `piece` bytes; the error text last
// when it fails.
std::vector<std::string> readAll(const std::string& bytes, std::size_t piece,
                                 std::size_t limit = 1000) {
  MessageReader reader(limit);
  std::vector<std::string> out;
  // One piece may complete several messages or none, so next() is asked until it gives an empty
  // value, which means that more bytes are needed. Returns false once the reader has failed.
  auto drain = [&] {
    for (;;) {
      auto next = reader.next();
      if (!next) {
        out.push_back("error: " + next.error().text());
        return false;
      }
      if (!*next) return true;
      // Indexed by the numeric value of Kind, so the order here has to follow the enumerators.
      static const char* const kNames[] = {"text", "binary", "ping", "pong", "close"};
      out.push_back(std::string(kNames[static_cast<int>((*next)->kind)]) + ":" + (*next)->payload);
    }
  };
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.feed(std::string_view(bytes).substr(at, piece));
    if (!drain()) break;
  }
  return out;
}

TEST(WebSocketClientFrameTest, IsFinalMaskedAndCarriesItsLengthInTheShortestForm) {
  // The mask repeats every four bytes: 'H' is 0x48 ^ 0x37 = 0x7f, and the fifth letter 'o' meets
  // 0x37 again, 0x6f ^ 0x37 = 0x58.
  const std::array<unsigned char, 4> mask{0x37, 0xfa, 0x21, 0x3d};
  // RFC 6455, 5.7: a masked "Hello".
  EXPECT_EQ(clientFrame(Opcode::text, "Hello", mask),
            "\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58");
  // The smallest payloads that need the 16-bit and the 64-bit length field.
  const std::string medium(126, 'a'), large(65536, 'b');
  std::string frame = clientFrame(Opcode::text, medium, mask);
  // The explicit count keeps the zero bytes, at which a bare literal would end. 0xfe is the mask
  // bit 0x80 plus 126, and 0x007e is the length 126.
  EXPECT_EQ(frame.substr(0, 4), std::string("\x81\xfe\x00\x7e", 4));
  EXPECT_EQ(frame.size(), 4 + 4 + medium.size());
  frame = clientFrame(Opcode::binary, large, mask);
  // 0xff is the mask bit plus 127; 65536 follows as eight bytes, 0x10000.
  EXPECT_EQ(frame.substr(0, 10), std::string("\x82\xff\x00\x00\x00\x00\x00\x01\x00\x00", 10));
  EXPECT_EQ(frame.size(), 10 + 4 + large.size());
  EXPECT_EQ(clientFrame(Opcode::close, closePayload(1000), mask).substr(0, 2), "\x88\x82");
  EXPECT_EQ(closeCode(closePayload(1001)), 1001);
  EXPECT_EQ(closeCode(""), std::nullopt);
}

TEST(WebSocketMessageReaderTest, GivesMessagesAndControlFramesHoweverTheBytesAreCut) {
  const std::string medium(300, 'm');
  // In the first byte 0x80 marks the final fragment and the low four bits are the opcode. So 0x01
  // opens a text message, 0x00 continues it and 0x80 ends it. The pong sent between the fragments
  // is expected before the joined "fragmented", because control frames do not wait for the message
  // around them.
  const std::string bytes =
      serverFrame(0x81, R"([8,"t",{}])") + serverFrame(0x89, "are you there") +
      serverFrame(0x01, "frag") + serverFrame(0x8A, "") +  // pong between
      serverFrame(0x00, "men") + serverFrame(0x80, "ted") + serverFrame(0x82, "\x01\x02") +
      serverFrame(0x81, medium) + serverFrame(0x81, "") + serverFrame(0x88, closePayload(1001));
  const std::vector<std::string> expected = {
      R"(text:[8,"t",{}])", "ping:are you there", "pong:", "text:fragmented",
      "binary:\x01\x02",    "text:" + medium,     "text:", "close:" + closePayload(1001)};
  // Small pieces cut inside heads, length fields and payloads; the 300-byte message, for one, has
  // a four-byte head.
  for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    EXPECT_EQ(readAll(bytes, piece), expected) << "in pieces of " << piece;
  }
}

TEST(WebSocketMessageReaderTest, RefusesFramesThatBreakTheProtocol) {
  // Each case breaks one rule, mostly through the first byte: 0xC1 adds the reserved bit 0x40 to a
  // final text frame, and 0x09 is a ping without the final bit. The last case sets the top bit of
  // the 64-bit length and must be reported as out of range, not as over readAll's limit of 1000.
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"masked", std::string("\x81\x81\x01\x02\x03\x04\x61", 7), "masked frame from the server"},
      {"reserved bit", serverFrame(0xC1, "x"), "reserved bits set"},
      {"unknown opcode", serverFrame(0x83, "x"), "unknown opcode 3"},
      {"continuation alone", serverFrame(0x80, "x"), "continuation frame without a message"},
      {"message inside a message", serverFrame(0x01, "a") + serverFrame(0x81, "b"),
       "new message inside a fragmented one"},
      {"fragmented ping", serverFrame(0x09, "x"), "fragmented control frame"},
      {"long ping", serverFrame(0x89, std::string(126, 'p')),
       "control frame longer than 125 bytes"},
      {"one-byte close", serverFrame(0x88, "x"), "close frame with a one-byte payload"},
      {"text not UTF-8", serverFrame(0x81, "\xff"), "text message that is not UTF-8"},
      {"length out of range", std::string("\x81\x7f\x80\x00\x00\x00\x00\x00\x00\x00", 10),
       "frame length out of range"},
  };
  for (const auto& c : cases) {
    const auto out = readAll(c.bytes, c.bytes.size());
    ASSERT_FALSE(out.empty()) << c.what;
    EXPECT_EQ(out.back(), "error: WebSocket protocol error: " + c.error) << c.what;
  }
}

TEST(WebSocketMessageReaderTest, RefusesAMessageOverTheLimitBeforeItsPayloadComes) {
  // At the limit, in one frame or in fragments, a message is taken.
  EXPECT_EQ(readAll(serverFrame(0x81, std::string(10, 'a')), 64, 10),
            std::vector<std::string>{"text:aaaaaaaaaa"});
  // The limit counts the joined message: 5 + 5 bytes just fit 10, while 5 + 6 further down do not.
  EXPECT_EQ(readAll(serverFrame(0x01, "aaaaa") + serverFrame(0x80, "aaaaa"), 64, 10),
            std::vector<std::string>{"text:aaaaaaaaaa"});
  // One byte over fails on the head alone: the 4 GiB frame's payload never has to come.
  const std::string error =
      "error: WebSocket protocol error: message larger than the limit of 10 bytes";
  EXPECT_EQ(readAll(serverFrame(0x01, "aaaaa") + serverFrame(0x80, "aaaaaa"), 64, 10),
            std::vector<std::string>{error});
  // The length field reads 0x100000000, and these ten bytes are all that is fed. A reader that
  // waited for the payload would give an empty list here instead of the error.
  EXPECT_EQ(readAll(std::string("\x81\x7f\x00\x00\x00\x01\x00\x00\x00\x00", 10), 64, 10),
            std::vector<std::string>{error});
  // Control frames are not held to a message's limit.
  EXPECT_EQ(readAll(serverFrame(0x89, std::string(20, 'p')), 64, 10),
            std::vector<std::string>{"ping:" + std::string(20, 'p')});
}

TEST(WebSocketMessageReaderTest, KeepsGivingItsErrorAndTakesNoMoreBytes) {
  MessageReader reader(100);
  // A good frame lies behind the bad one in the same feed, and another comes after the failure.
  // Neither may be given: the second next() repeats the first error.
  reader.feed(serverFrame(0x83, "x") + serverFrame(0x81, "fine"));
  ASSERT_FALSE(reader.next().ok());
  reader.feed(serverFrame(0x81, "fine"));
  auto again = reader.next();
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().text(), "WebSocket protocol error: unknown opcode 3");
}

}  // namespace
}  // namespace varlo::platform::websocket
