// The WebSocket protocol spoken over a connection that libcurl opens and secures
// (CURLOPT_CONNECT_ONLY) but leaves to us: the libcurl of Debian 12 and of macOS 11 has no
// WebSocket support of its own.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>

#include "common/base64.hpp"
#include "platform/curl_errors_posix.hpp"
#include "platform/curl_options_posix.hpp"
#include "platform/websocket.hpp"
#include "platform/websocket_frames.hpp"
#include "platform/websocket_handshake_posix.hpp"

namespace varlo::platform {
namespace {

using Clock = std::chrono::steady_clock;
using websocket::Incoming;
using websocket::Opcode;

// The reply head of the opening handshake is small; a server that sends more is refused.
constexpr std::size_t kMaxReplyHead = 16 * 1024;
constexpr std::chrono::milliseconds kCloseSendTimeout{1000};

template <std::size_t N>
std::array<unsigned char, N> randomBytes() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard lock(mutex);
  std::array<unsigned char, N> bytes{};
  for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
  return bytes;
}

// Waits until the socket can be read (or written); false once `deadline` has passed.
bool waitFor(curl_socket_t socket, short events, Clock::time_point deadline) {
  for (;;) {
    int wait = -1;
    if (deadline != Clock::time_point::max()) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd fd{socket, events, 0};
    int ready = ::poll(&fd, 1, wait);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the next read or write gives the error
  }
}

Error curlError(std::string_view what, CURL* easy, CURLcode code) {
  long socketError = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &socketError);
  std::string text = fill(what, curl_easy_strerror(code));
  return Error(text, curlErrorKind(code, socketError, text, /*replyBegun=*/false));
}

}  // namespace

struct WebSocket::Impl {
  Easy easy;
  curl_socket_t socket = CURL_SOCKET_BAD;
  std::chrono::milliseconds sendTimeout{0};
  websocket::MessageReader reader;

  // Every use of the handle, from the receiving thread or another, holds this lock; a receive
  // lets go of it while it waits for bytes.
  std::mutex mutex;
  bool closed = false;

  Impl(Easy handle, curl_socket_t fd, std::chrono::milliseconds timeout, std::size_t maxMessage)
      : easy(std::move(handle)), socket(fd), sendTimeout(timeout), reader(maxMessage) {}

  Status sendAll(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
      std::size_t sent = 0;
      CURLcode code = curl_easy_send(easy.get(), bytes.data(), bytes.size(), &sent);
      if (code == CURLE_AGAIN) {
        if (!waitFor(socket, POLLOUT, deadline)) return Error("WebSocket send timed out");
        continue;
      }
      if (code != CURLE_OK) return curlError("WebSocket send failed: %s", easy.get(), code);
      bytes.remove_prefix(sent);
    }
    return {};
  }

  Status sendFrame(Opcode opcode, std::string_view payload) {
    // A close frame is the last word: a server that reads nothing does not hold it up for long.
    const auto bound =
        opcode == Opcode::close ? std::min(sendTimeout, kCloseSendTimeout) : sendTimeout;
    return sendAll(websocket::clientFrame(opcode, payload, randomBytes<4>()), Clock::now() + bound);
  }

  // Sends the close frame (its reply to the server's, or its own) and ends the connection, which
  // wakes a receive that waits for bytes. Called with the lock held.
  void closeLocked(std::string_view payload) {
    if (closed) return;
    closed = true;
    (void)sendFrame(Opcode::close, payload);
    ::shutdown(socket, SHUT_RDWR);
  }

  // Hands what has come to the reader; `more` tells whether anything came. A failed or ended
  // connection is an error.
  Status readSome(bool& more) {
    char buffer[16384];
    std::size_t got = 0;
    CURLcode code = curl_easy_recv(easy.get(), buffer, sizeof buffer, &got);
    more = false;
    if (code == CURLE_AGAIN) return {};
    if (code != CURLE_OK) return curlError("WebSocket receive failed: %s", easy.get(), code);
    if (got == 0) return Error("the server ended the WebSocket connection without a close frame");
    reader.feed(std::string_view(buffer, got));
    more = true;
    return {};
  }
};

WebSocket::WebSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocket::~WebSocket() {
  close();
}

void WebSocket::close() {
  std::lock_guard lock(impl_->mutex);
  impl_->closeLocked(websocket::closePayload(websocket::kNormalClosure));
}

Status WebSocket::send(std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->closed) return Error("WebSocket send failed: the connection is closed");
  return impl_->sendFrame(Opcode::text, text);
}

Result<std::optional<std::string>> WebSocket::receive() {
  Impl& self = *impl_;
  std::unique_lock lock(self.mutex);
  for (;;) {
    if (self.closed) return std::optional<std::string>();
    auto incoming = self.reader.next();
    if (!incoming) {
      self.closeLocked(websocket::closePayload(1002));  // protocol error
      return incoming.error();
    }
    if (!*incoming) {
      bool more = false;
      if (auto read = self.readSome(more); !read) {
        self.closed = true;
        ::shutdown(self.socket, SHUT_RDWR);
        return read.error();
      }
      if (more) continue;
      lock.unlock();
      waitFor(self.socket, POLLIN, Clock::time_point::max());
      lock.lock();
      continue;
    }
    Incoming& frame = **incoming;
    switch (frame.kind) {
      case Incoming::Kind::text:
        return std::optional<std::string>(std::move(frame.payload));
      case Incoming::Kind::ping:
        if (auto pong = self.sendFrame(Opcode::pong, frame.payload); !pong) {
          self.closed = true;
          ::shutdown(self.socket, SHUT_RDWR);
          return pong.error();
        }
        break;
      case Incoming::Kind::close: {
        auto code = websocket::closeCode(frame.payload);
        self.closeLocked(websocket::closePayload(code.value_or(websocket::kNormalClosure)));
        return std::optional<std::string>();
      }
      case Incoming::Kind::binary:
      case Incoming::Kind::pong:
        break;
    }
  }
}

Result<std::unique_ptr<WebSocket>> openWebSocket(const HttpSettings& settings,
                                                 const HttpRequest& request) {
  initCurlOnce();
  Easy easy(curl_easy_init());
  if (!easy) return Error("unable to start a WebSocket connection");
  const auto deadline = Clock::now() + settings.requestTimeout;
  char errorText[CURL_ERROR_SIZE] = "";
  CurlOptions options(easy.get());
  options.set(CURLOPT_ERRORBUFFER, errorText);
  options.set(CURLOPT_URL, request.url.c_str());
  options.allow(ProtocolRule::transfer, "http,https", CURLPROTO_HTTP | CURLPROTO_HTTPS);
  options.set(CURLOPT_CONNECT_ONLY, 1L);
  setConnectionOptions(options, settings);
  if (auto set = options.status(); !set) return set.error();

  if (CURLcode code = curl_easy_perform(easy.get()); code != CURLE_OK) {
    long socketError = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_OS_ERRNO, &socketError);
    std::string text = *errorText ? std::string(errorText) : curl_easy_strerror(code);
    return Error(text, curlErrorKind(code, socketError, text, /*replyBegun=*/false));
  }
  curl_socket_t socket = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(easy.get(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK ||
      socket == CURL_SOCKET_BAD) {
    return Error("unable to reach the WebSocket connection's socket");
  }

  const auto keyBytes = randomBytes<16>();
  const std::string key =
      base64(std::string_view(reinterpret_cast<const char*>(keyBytes.data()), keyBytes.size()));
  auto head = websocket::handshakeRequest(request, key);
  if (!head) return head.error();
  auto impl = std::make_unique<WebSocket::Impl>(
      std::move(easy), socket,
      std::chrono::duration_cast<std::chrono::milliseconds>(settings.requestTimeout),
      settings.maxBodyBytes);
  if (auto sent = impl->sendAll(*head, deadline); !sent) return sent.error();

  // The reply head; what comes after it in the same reads is the first frames, for the reader.
  std::string reply;
  while (reply.find("\r\n\r\n") == std::string::npos) {
    if (reply.size() > kMaxReplyHead) return Error("WebSocket upgrade reply head too large");
    char buffer[512];
    std::size_t got = 0;
    CURLcode code = curl_easy_recv(impl->easy.get(), buffer, sizeof buffer, &got);
    if (code == CURLE_AGAIN) {
      if (!waitFor(socket, POLLIN, deadline)) return Error("WebSocket upgrade timed out");
      continue;
    }
    if (code != CURLE_OK) {
      return curlError("WebSocket upgrade failed: %s", impl->easy.get(), code);
    }
    if (got == 0) return Error("the server closed the connection before its upgrade reply");
    reply.append(buffer, got);
  }
  const auto headEnd = reply.find("\r\n\r\n") + 4;
  if (auto checked =
          websocket::checkHandshakeReply(std::string_view(reply).substr(0, headEnd), key);
      !checked) {
    return checked.error();
  }
  impl->reader.feed(std::string_view(reply).substr(headEnd));
  return std::make_unique<WebSocket>(std::move(impl));
}

}  // namespace varlo::platform
