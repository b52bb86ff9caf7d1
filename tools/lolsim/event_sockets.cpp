/*
 * Speaks the server side of WebSocket over TLS connections that httplib has accepted, and sends
 * JSON events to the sockets subscribed to them. serve() answers the upgrade, lists the session
 * and stays in run() until the socket ends, while publish() and closeAll() reach the same session
 * from other threads through the list. mutex_ guards that list, the topics, the counters and the
 * refusal status; a listed session's TLS calls are made under its own `io`. Changes to the list or
 * the topics signal changed_, on which stop() and waitForSubscriber() wait.
 */
#include "event_sockets.hpp"

#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "socket_io.hpp"

namespace varlo::sim {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// 1,048,576 bytes. It bounds a single frame, which is refused with 1002, and also a message joined
// from several frames, which is refused with 1009.
constexpr std::size_t kMaxClientMessage = 1u << 20;
// How long a write waits for a client that reads nothing, and a close for the client's answer.
constexpr auto kWriteWait = std::chrono::seconds(2);
constexpr auto kCloseWait = std::chrono::seconds(1);
// A socket's reader wakes at least this often to see whether its close has been answered.
constexpr auto kReadSlice = std::chrono::milliseconds(200);

enum Opcode : unsigned { kContinuation = 0, kText = 1, kClose = 8, kPing = 9, kPong = 10 };

// Gives the proof that the server understood the handshake: the client computes the same value
// from its key and compares. A SHA-1 digest has 20 bytes, which become 28 base64 characters and a
// terminating null, so `text` has room to spare.
std::string acceptKey(const std::string& key) {
  const std::string keyed = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_Digest(keyed.data(), keyed.size(), digest, &size, EVP_sha1(), nullptr);
  unsigned char text[64];
  const int written = EVP_EncodeBlock(text, digest, static_cast<int>(size));
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(written));
}

// A frame from the server: final and unmasked.
std::string serverFrame(unsigned opcode, std::string_view payload) {
  std::string frame(1, static_cast<char>(0x80 | opcode));
  const std::uint64_t size = payload.size();
  int lengthBytes = 0;
  if (size < 126) {
    frame.push_back(static_cast<char>(size));
  } else if (size <= 0xFFFF) {
    frame.push_back(static_cast<char>(126));
    lengthBytes = 2;
  } else {
    frame.push_back(static_cast<char>(127));
    lengthBytes = 8;
  }
  // Sends the length high byte first. A payload of 300 bytes (0x012C) gives 126, then 0x01 and
  // 0x2C; below 126 the loop doesn't run, as the length is already in the second byte.
  for (int i = lengthBytes - 1; i >= 0; --i) frame.push_back(static_cast<char>(size >> (8 * i)));
  return frame.append(payload);
}

struct ClientFrame {
  bool final = true;
  unsigned opcode = 0;
  std::string payload;
};

// With `more` and `bad` the buffer is left untouched; only `frame` removes bytes from it.
enum class Take { frame, more, bad };

// Takes the first whole frame off `buffer`. A client's frames must be masked.
Take takeFrame(std::string& buffer, ClientFrame& frame) {
  if (buffer.size() < 2) return Take::more;
  const auto first = static_cast<unsigned char>(buffer[0]);
  const auto second = static_cast<unsigned char>(buffer[1]);
  if ((second & 0x80) == 0) return Take::bad;
  std::uint64_t length = second & 0x7F;
  std::size_t at = 2;
  if (length >= 126) {
    const std::size_t bytes = length == 126 ? 2 : 8;
    if (buffer.size() < at + bytes) return Take::more;
    length = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      length = length << 8 | static_cast<unsigned char>(buffer[at + i]);
    }
    at += bytes;
  }
  // Tested before the payload is awaited, so a huge announced length can't make the buffer grow
  // towards it, nor overflow the sum in the next test.
  if (length > kMaxClientMessage) return Take::bad;
  // Header, four mask bytes and payload must all be there: a masked "Hi" takes 2 + 4 + 2 = 8
  // bytes.
  if (buffer.size() < at + 4 + length) return Take::more;
  frame.final = (first & 0x80) != 0;
  frame.opcode = first & 0x0F;
  frame.payload.assign(buffer, at + 4, static_cast<std::size_t>(length));
  // The four mask bytes at `at` repeat over the payload, so they must still be in the buffer here;
  // the erase comes after.
  for (std::size_t i = 0; i < frame.payload.size(); ++i) frame.payload[i] ^= buffer[at + i % 4];
  buffer.erase(0, at + 4 + static_cast<std::size_t>(length));
  return Take::frame;
}

// Lowers only `value`, so `token` must be lowercase already. Searching inside the text lets
// "keep-alive, Upgrade" match "upgrade".
bool listHolds(const std::string& value, std::string_view token) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(token) != std::string::npos;
}

// Builds the name under which clients subscribe to a single resource: "/lol-gameflow/v1/session"
// gives "OnJsonApiEvent_lol-gameflow_v1_session".
std::string topicOf(std::string_view uri) {
  std::string topic = "OnJsonApiEvent";
  for (char c : uri) topic.push_back(c == '/' ? '_' : c);
  return topic;
}

}  // namespace

// One open socket. Every call on its TLS connection holds `io`; its topics are kept under the
// registry's lock, which is taken after `io` where both are needed, never before.
struct EventSockets::Session {
  // Borrowed from httplib's request, so it must not be used once serve() has returned; `ended` is
  // what keeps late writers off it.
  SSL* ssl = nullptr;
  SocketHandle socket = 0;
  std::mutex io;
  bool ended = false;
  std::optional<Clock::time_point> closeSent;  // when the close frame went, awaiting the answer
  std::set<std::string> topics;

  // Needs `io` held, unless the session isn't listed yet. The socket doesn't block, so a full send
  // buffer shows as an error to wait out and retry. False means that the bytes didn't all go or
  // that the session has ended.
  bool write(std::string_view bytes) {
    while (!bytes.empty() && !ended) {
      const int written = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
        continue;
      }
      const int error = SSL_get_error(ssl, written);
      if (error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ) return false;
      if (!waitWritable(socket, kWriteWait)) return false;
    }
    return !ended;
  }

  void end() {
    ended = true;
    shutdownBoth(socket);
  }

  // Only starts the closing: run() ends the session when the client answers or kCloseWait has
  // passed. A second call does nothing, so at most one close frame starts from here.
  void close(std::string_view payload) {
    if (ended || closeSent) return;
    closeSent = Clock::now();
    if (!write(serverFrame(kClose, payload))) end();
  }
};

bool EventSockets::isUpgrade(const httplib::Request& request) {
  return request.method == "GET" && listHolds(request.get_header_value("Upgrade"), "websocket") &&
         listHolds(request.get_header_value("Connection"), "upgrade");
}

void EventSockets::serve(const httplib::Request& request, httplib::Response& response) {
  const std::string key = request.get_header_value("Sec-WebSocket-Key");
  auto ssl = const_cast<SSL*>(request.ssl);
  // A malformed upgrade is answered before the refusal status is looked at, and isn't counted as
  // refused.
  if (key.empty() || request.get_header_value("Sec-WebSocket-Version") != "13" || !ssl) {
    response.status = 400;
    response.set_content(R"({"httpStatus":400,"message":"Bad WebSocket upgrade"})",
                         "application/json");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || refusal_ != 101) {
      ++refused_;
      response.status = stopping_ ? 503 : refusal_;
      response.set_content(R"({"httpStatus":)" + std::to_string(response.status) +
                               R"(,"message":"WebSocket refused"})",
                           "application/json");
      return;
    }
  }

  auto session = std::make_shared<Session>();
  session->ssl = ssl;
  session->socket = SSL_get_fd(ssl);
  // SSL_read must return when nothing has arrived; a blocking read would keep `io` and shut
  // publish() out for as long as the client is silent.
  makeNonBlocking(session->socket, true);
  const bool answered = session->write(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      acceptKey(key) + "\r\n\r\n");
  if (answered) {
    bool serving = false;
    {
      std::lock_guard lock(mutex_);
      // Looked at again because stop() may have begun during the handshake. A session listed after
      // its closeAll() would not be cut, and stop() would wait on it.
      serving = !stopping_;
      if (serving) sessions_.push_back(session);
      opened_ += serving ? 1 : 0;
    }
    changed_.notify_all();
    if (serving) run(*session);
  }
  {
    std::lock_guard lock(mutex_);
    std::erase(sessions_, session);
  }
  changed_.notify_all();
  // The connection has ended; the library's own reply to the upgrade request goes nowhere.
  std::lock_guard io(session->io);
  // Taking `io` waits for a publisher in the middle of a write. One that copied the session
  // pointer earlier and gets `io` later finds `ended` set and leaves the TLS object alone.
  if (!session->ended) session->end();
  makeNonBlocking(session->socket, false);
}

void EventSockets::run(Session& session) {
  std::string buffer;
  std::string message;
  for (;;) {
    {
      std::lock_guard io(session.io);
      if (session.ended) return;
      if (session.closeSent && Clock::now() - *session.closeSent > kCloseWait) return session.end();
      char chunk[4096];
      for (;;) {
        // Reads until TLS has nothing more to give, since bytes it has already decrypted would not
        // make the socket readable in the wait below.
        const int got = SSL_read(session.ssl, chunk, sizeof chunk);
        if (got > 0) {
          buffer.append(chunk, static_cast<std::size_t>(got));
          continue;
        }
        const int error = SSL_get_error(session.ssl, got);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) break;
        return session.end();  // the client went away
      }
      ClientFrame frame;
      for (Take take; (take = takeFrame(buffer, frame)) != Take::more;) {
        if (take == Take::bad) {
          session.close(std::string("\x03\xea", 2));  // 1002: protocol error
          break;
        }
        if (frame.opcode == kClose) {
          // Returns the client's status code, the first two payload bytes. If our close went
          // first, this frame is the answer to it and gets none.
          if (!session.closeSent) session.write(serverFrame(kClose, frame.payload.substr(0, 2)));
          return session.end();
        }
        if (frame.opcode == kPing) session.write(serverFrame(kPong, frame.payload));
        // Control frames may come between the fragments of a message, so they are dealt with
        // before `message` is touched.
        if (frame.opcode != kText && frame.opcode != kContinuation) continue;
        if (message.size() + frame.payload.size() > kMaxClientMessage) {
          session.close(std::string("\x03\xf1", 2));  // 1009: message too big
          break;
        }
        message += frame.payload;
        if (!frame.final) continue;
        Json parsed = Json::parse(message, nullptr, false);
        message.clear();
        if (!parsed.is_array() || parsed.size() < 2 || !parsed[0].is_number_integer() ||
            !parsed[1].is_string()) {
          continue;
        }
        const int kind = parsed[0].get<int>();
        // 5 subscribes and 6 unsubscribes, as in [5,"OnJsonApiEvent"]; other kinds are ignored.
        if (kind != 5 && kind != 6) continue;
        {
          std::lock_guard lock(mutex_);
          auto topic = parsed[1].get<std::string>();
          if (kind == 5) {
            session.topics.insert(std::move(topic));
          } else {
            session.topics.erase(topic);
          }
        }
        changed_.notify_all();
      }
    }
    // Waits without `io`, which is when publish() and closeAll() get their turn on the connection.
    waitReadable(session.socket, kReadSlice);
  }
}

// Picks the receivers under mutex_ but writes after releasing it: a slow client can hold up a
// write for seconds, and taking `io` under mutex_ would reverse the lock order and could deadlock
// with run().
void EventSockets::publish(std::string_view uri, std::string_view eventType, const Json& data) {
  const std::string topic = topicOf(uri);
  std::vector<std::pair<std::shared_ptr<Session>, std::string>> sends;
  {
    std::lock_guard lock(mutex_);
    for (const auto& session : sessions_) {
      // A socket subscribed to both names gets the event twice, once under each.
      for (const char* subscribed : {topic.c_str(), "OnJsonApiEvent"}) {
        if (session->topics.contains(subscribed)) sends.emplace_back(session, subscribed);
      }
    }
  }
  for (const auto& [session, subscribed] : sends) {
    Json payload = Json::object();
    payload["data"] = data;
    payload["eventType"] = eventType;
    payload["uri"] = uri;
    Json message = Json::array();
    // 8 marks an event, e.g.
    // [8,"OnJsonApiEvent",{"data":"Lobby","eventType":"Update","uri":"/lol-gameflow/v1/gameflow-phase"}].
    message.push_back(8);
    message.push_back(subscribed);
    message.push_back(std::move(payload));
    std::lock_guard io(session->io);
    if (!session->closeSent && !session->write(serverFrame(kText, message.dump()))) {
      session->end();
    }
  }
}

// Affects later upgrades only; sockets already open stay open.
void EventSockets::setRefusal(int status) {
  std::lock_guard lock(mutex_);
  refusal_ = status;
}

int EventSockets::refusal() const {
  std::lock_guard lock(mutex_);
  return refusal_;
}

void EventSockets::closeAll(bool abrupt) {
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(mutex_);
    open = sessions_;
  }
  for (const auto& session : open) {
    std::lock_guard io(session->io);
    if (abrupt) {
      session->end();
    } else {
      session->close(std::string("\x03\xe8", 2));  // 1000: normal closure
    }
  }
}

// The flag goes up first so that no session can join after the cut. The wait then lasts until each
// serve() call has taken its session off the list, so it must not be called from a thread that is
// inside run().
void EventSockets::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  closeAll(/*abrupt=*/true);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return sessions_.empty(); });
}

EventSockets::Counts EventSockets::counts() const {
  std::lock_guard lock(mutex_);
  Counts counts{opened_, refused_, {}};
  for (const auto& session : sessions_) counts.open.push_back(session->topics);
  return counts;
}

bool EventSockets::waitForSubscriber(const std::string& topic,
                                     std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // True at once if a socket already holds the topic, false on timeout. The name must match
  // exactly: a subscriber to "OnJsonApiEvent" doesn't count for a single resource's topic.
  return changed_.wait_for(lock, timeout, [&] {
    return std::any_of(sessions_.begin(), sessions_.end(),
                       [&](const auto& session) { return session->topics.contains(topic); });
  });
}

}  // namespace varlo::sim
