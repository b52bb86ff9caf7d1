// The WebSocket connection through WinHTTP's own WebSocket functions, with the certificate handling
// and proxy of the HTTP client.
#include "platform/winhttp_win32.hpp"  // windows.h, which must come first

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/websocket.hpp"

namespace varlo::platform {
namespace {

constexpr USHORT kNormalClosure = 1000;
// How long close() waits for the server's close frame to end a receive under way before it cuts
// the connection.
constexpr auto kCloseWait = std::chrono::seconds(2);

}  // namespace

struct WebSocket::Impl {
  InternetHandle session;
  InternetHandle connection;
  InternetHandle socket;
  std::size_t maxMessageBytes = 0;

  // Sends and closes hold it; a receive holds it only to start and to end, so that a send or a
  // close can go out while it waits, as WinHTTP allows.
  std::mutex mutex;
  std::condition_variable receiveEnded;
  bool closed = false;
  bool receiving = false;

  Impl(HINTERNET session, HINTERNET connection, HINTERNET socket, std::size_t maxMessage)
      : session(session), connection(connection), socket(socket), maxMessageBytes(maxMessage) {}

  // Ends the connection: the close frame (ours, or the answer to the server's), then, when a
  // receive still waits, the handle itself, which cancels the receive. Called with the lock held.
  void closeLocked(std::unique_lock<std::mutex>& lock) {
    if (closed) return;
    closed = true;
    ::WinHttpWebSocketShutdown(socket.get(), kNormalClosure, nullptr, 0);
    if (!receiveEnded.wait_for(lock, kCloseWait, [this] { return !receiving; })) {
      ::WinHttpCloseHandle(socket.release());
      receiveEnded.wait(lock, [this] { return !receiving; });
    }
  }
};

WebSocket::WebSocket(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebSocket::~WebSocket() {
  close();
}

void WebSocket::close() {
  std::unique_lock lock(impl_->mutex);
  impl_->closeLocked(lock);
}

Status WebSocket::send(std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  if (impl_->closed) return Error("WebSocket send failed: the connection is closed");
  if (text.size() > MAXDWORD) return Error("WebSocket message too large");
  DWORD code =
      ::WinHttpWebSocketSend(impl_->socket.get(), WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE,
                             const_cast<char*>(text.data()), static_cast<DWORD>(text.size()));
  if (code != NO_ERROR) return winhttpError("WebSocket send failed", code, /*replyBegun=*/true);
  return {};
}

Result<std::optional<std::string>> WebSocket::receive() {
  Impl& self = *impl_;
  HINTERNET socket = nullptr;
  {
    std::lock_guard lock(self.mutex);
    if (self.closed) return std::optional<std::string>();
    self.receiving = true;
    socket = self.socket.get();
  }
  // The receive is over: a close() that waits for it is told.
  auto finish = [&self] {
    std::lock_guard lock(self.mutex);
    self.receiving = false;
    self.receiveEnded.notify_all();
  };

  std::string message;
  for (;;) {
    char buffer[16384];
    DWORD got = 0;
    WINHTTP_WEB_SOCKET_BUFFER_TYPE type{};
    DWORD code = ::WinHttpWebSocketReceive(socket, buffer, sizeof buffer, &got, &type);
    if (code != NO_ERROR) {
      std::unique_lock lock(self.mutex);
      const bool closedHere = self.closed;
      self.closed = true;
      self.receiving = false;
      self.receiveEnded.notify_all();
      if (closedHere) return std::optional<std::string>();
      return winhttpError("WebSocket receive failed", code, /*replyBegun=*/true);
    }
    switch (type) {
      case WINHTTP_WEB_SOCKET_UTF8_FRAGMENT_BUFFER_TYPE:
      case WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE:
        if (got > self.maxMessageBytes - message.size()) {
          finish();
          close();
          return Error("WebSocket message larger than the limit of " +
                       std::to_string(self.maxMessageBytes) + " bytes");
        }
        message.append(buffer, got);
        if (type == WINHTTP_WEB_SOCKET_UTF8_MESSAGE_BUFFER_TYPE) {
          finish();
          return std::optional<std::string>(std::move(message));
        }
        break;
      case WINHTTP_WEB_SOCKET_BINARY_FRAGMENT_BUFFER_TYPE:
      case WINHTTP_WEB_SOCKET_BINARY_MESSAGE_BUFFER_TYPE:
        break;  // passed over
      case WINHTTP_WEB_SOCKET_CLOSE_BUFFER_TYPE:
        finish();
        close();  // answers the server's close frame, unless ours went first
        return std::optional<std::string>();
    }
  }
}

Result<std::unique_ptr<WebSocket>> openWebSocket(const HttpSettings& settings,
                                                 const HttpRequest& request) {
  const std::string what = "WebSocket " + request.url;
  InternetHandle session(openSession(settings));
  if (!session.get()) {
    DWORD code = ::GetLastError();
    return winhttpError(what + ": open a WinHTTP session", code);
  }
  auto target = splitUrl(request.url);
  if (!target) return target.error();
  InternetHandle connection(::WinHttpConnect(session.get(), target->host.c_str(), target->port, 0));
  if (!connection.get()) {
    DWORD code = ::GetLastError();
    return winhttpError(what, code);
  }
  InternetHandle upgrade(::WinHttpOpenRequest(
      connection.get(), L"GET", target->path.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, target->secure ? WINHTTP_FLAG_SECURE : 0));
  bool replyBegun = false;
  auto failed = [&](std::string_view step) {
    DWORD code = ::GetLastError();
    return wrap(what + ": %s", winhttpError(step, code, replyBegun));
  };
  if (!upgrade.get()) return failed("open the request");

  // The handshake's reply is bounded; the connection's receives then wait for as long as the
  // server is silent (0: no bound), which is what an event socket mostly does.
  const DWORD connect = milliseconds(settings.connectTimeout);
  const DWORD sending = milliseconds(settings.requestTimeout);
  if (!::WinHttpSetTimeouts(upgrade.get(), 0, connect, sending, 0) ||
      !setNumber(upgrade.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, sending)) {
    return failed("bound the handshake");
  }
  if (!setNumber(upgrade.get(), WINHTTP_OPTION_DISABLE_FEATURE,
                 WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS)) {
    return failed("turn off cookies and redirects");
  }
  if (!::WinHttpSetOption(upgrade.get(), WINHTTP_OPTION_UPGRADE_TO_WEB_SOCKET, nullptr, 0)) {
    return failed("ask for a WebSocket upgrade");
  }
  if (!settings.verifyCertificate && !acceptAnyCertificate(upgrade.get())) {
    return failed("accept any certificate");
  }
  if (auto added = addHeaders(upgrade.get(), request); !added) return added.error();
  if (!::WinHttpSendRequest(upgrade.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
    return failed("send the upgrade request");
  }
  if (!::WinHttpReceiveResponse(upgrade.get(), nullptr)) return failed("receive the upgrade reply");
  replyBegun = true;

  DWORD status = 0, size = sizeof status;
  if (!::WinHttpQueryHeaders(upgrade.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return failed("read the status code");
  }
  if (status != HTTP_STATUS_SWITCH_PROTOCOLS) {
    auto reason = headerText(upgrade.get(), WINHTTP_QUERY_STATUS_TEXT);
    std::string statusText = std::to_string(status);
    if (reason && !reason->empty()) statusText.append(1, ' ').append(narrow(*reason));
    return Error(fill("WebSocket upgrade refused: %s", statusText));
  }
  HINTERNET socket = ::WinHttpWebSocketCompleteUpgrade(upgrade.get(), 0);
  if (!socket) return failed("complete the WebSocket upgrade");
  return std::make_unique<WebSocket>(std::make_unique<WebSocket::Impl>(
      session.release(), connection.release(), socket, settings.maxBodyBytes));
}

}  // namespace varlo::platform
