#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varlo::testing {

// A plain-HTTP server on 127.0.0.1 that shows exactly what a client sent. Each request's raw head
// (request line and header lines, as received) and body go to `answer`, whose text is written
// back as the whole reply; nullopt keeps the connection open without a reply until the end.
// With `closeAfterReply` the server closes each connection once its first reply is written, so
// a reply cut short ends with the connection. It listens on `port`, or on a free one.
class RawHttpServer {
 public:
  using Answer =
      std::function<std::optional<std::string>(const std::string& head, const std::string& body)>;

  explicit RawHttpServer(Answer answer, bool closeAfterReply = false, int port = 0);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path) const;
  // The heads received so far, in order.
  std::vector<std::string> heads() const;

 private:
  void acceptLoop();
  void serveConnection(int fd);

  Answer answer_;
  bool closeAfterReply_ = false;
  int listenFd_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::vector<int> connections_;
  std::vector<std::thread> threads_;
  std::vector<std::string> heads_;
  std::thread acceptor_;
};

// A port on 127.0.0.1 that is reserved while this object lives, with no server behind it: it
// refuses connections, or accepts each one and ends it before any reply, as a server that is
// still starting may: reads what comes first and resets it, resets it at once, or reads what
// comes first and closes it.
class DeadPort {
 public:
  enum class Connections { refused, reset, resetAtOnce, closed };
  explicit DeadPort(Connections connections = Connections::refused);
  ~DeadPort();
  DeadPort(const DeadPort&) = delete;
  DeadPort& operator=(const DeadPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread resetter_;
};

}  // namespace varlo::testing
