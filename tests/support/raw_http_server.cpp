/*
 * Serves raw TCP on the loopback address, either answering HTTP requests with text from a callback
 * or ending connections without a reply. One thread accepts connections and starts a thread for
 * each, which collects bytes into requests, records their heads and writes back the answers. A
 * single mutex guards the connection list, the thread list, the heads and the stop flag. Stopping
 * has a fixed order: set the flag, shut the sockets down to wake blocked calls, join the acceptor,
 * then join the connection threads.
 */
#include "support/raw_http_server.hpp"

#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "support/close_on_exec.hpp"

namespace varlo::testing {
namespace {

// Binds a TCP socket to `port` of 127.0.0.1 (0: a free one) and gives the socket and the port.
std::pair<int, int> bindLoopback(int port = 0) {
  int fd = socketClosedOnExec(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t size = sizeof address;
  // With port 0 the kernel picks the port at bind, so getsockname is what reveals the real one.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("unable to bind a loopback socket");
  }
  return {fd, ntohs(address.sin_port)};
}

std::size_t contentLength(const std::string& head) {
  std::size_t at = 0;
  while ((at = head.find("\r\n", at)) != std::string::npos) {
    // Steps past the line break to the start of a header name, so the request line is never
    // compared. For "Content-Length: 12" stoul skips the blank, stops at the line's end and gives
    // 12; with no such header the body counts as empty.
    at += 2;
    if (strncasecmp(head.c_str() + at, "Content-Length:", 15) == 0) {
      return std::stoul(head.substr(at + 15));
    }
  }
  return 0;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // One send may take only part of the text, hence the loop. MSG_NOSIGNAL makes a closed peer an
    // error result here instead of a SIGPIPE that would end the test process.
    auto n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

RawHttpServer::RawHttpServer(Answer answer, bool closeAfterReply, int port)
    : answer_(std::move(answer)), closeAfterReply_(closeAfterReply) {
  // The socket listens before the constructor returns, so a client may connect at once; the kernel
  // queues it until the acceptor runs.
  std::tie(listenFd_, port_) = bindLoopback(port);
  if (::listen(listenFd_, 64) != 0) throw std::runtime_error("unable to listen");
  acceptor_ = std::thread([this] { acceptLoop(); });
}

RawHttpServer::~RawHttpServer() {
  {
    // Connection threads close their sockets only after they see the flag under this lock, so the
    // numbers in the list still belong to this server. The joins come after the lock is released,
    // since those threads need it to finish.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  stopped_.notify_all();
  ::shutdown(listenFd_, SHUT_RDWR);  // wakes the acceptor
  // Once the acceptor is gone nothing adds to the thread list, so it can be walked without the
  // lock.
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
  ::close(listenFd_);
}

std::string RawHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

void RawHttpServer::acceptLoop() {
  while (true) {
    int fd = acceptClosedOnExec(listenFd_);
    std::lock_guard lock(mutex_);
    if (fd < 0 || stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    connections_.push_back(fd);
    threads_.emplace_back([this, fd] { serveConnection(fd); });
  }
}

void RawHttpServer::serveConnection(int fd) {
  std::string received;
  char buffer[4096];
  while (true) {
    auto end = received.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string head = received.substr(0, end + 2);
      std::size_t length = contentLength(head);
      // With the blank line found at 40 and a length of 5, the request is complete at 40 + 4 + 5 =
      // 49 bytes. Bytes beyond that stay buffered as the start of the next request.
      if (received.size() >= end + 4 + length) {
        std::string body = received.substr(end + 4, length);
        received.erase(0, end + 4 + length);
        {
          // The lock covers only the recording, so the callback may itself call heads(); callbacks
          // of several connections can run at the same time.
          std::lock_guard lock(mutex_);
          heads_.push_back(head);
        }
        auto reply = answer_(head, body);
        if (!reply) break;
        if (!writeAll(fd, *reply)) break;
        if (closeAfterReply_) {
          ::shutdown(fd, SHUT_RDWR);
          break;
        }
        continue;
      }
    }
    auto n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  // Holds the connection open (a peer that never answers) until the server stops.
  std::unique_lock lock(mutex_);
  stopped_.wait(lock, [this] { return stopping_; });
  ::close(fd);
}

DeadPort::DeadPort(Connections connections) {
  std::tie(fd_, port_) = bindLoopback();
  // A socket that is bound but not listening keeps the port taken while the kernel refuses
  // connections, so this case needs no thread.
  if (connections == Connections::refused) return;
  if (::listen(fd_, 64) != 0) throw std::runtime_error("unable to listen");
  resetter_ = std::thread([this, connections] {
    for (;;) {
      int connection = acceptClosedOnExec(fd_);
      if (connection < 0) return;  // the listening socket was shut down
      if (connections != Connections::resetAtOnce) {
        const timeval bound{1, 0};  // a peer that sends nothing cannot hold this thread
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        char buffer[4096];
        (void)::recv(connection, buffer, sizeof buffer, 0);
      }
      if (connections != Connections::closed) {
        const linger reset{1, 0};  // closing then sends a reset, not an orderly end
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      }
      ::close(connection);
    }
  });
}

DeadPort::~DeadPort() {
  if (resetter_.joinable()) {
    ::shutdown(fd_, SHUT_RDWR);  // wakes the thread
    resetter_.join();
  }
  ::close(fd_);
}

}  // namespace varlo::testing
