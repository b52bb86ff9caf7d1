#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "resetting_port.hpp"

namespace varlo::sim {
namespace {

// macOS has neither SOCK_CLOEXEC nor accept4: the flag is set just after.
int closeOnExec(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace

ResettingPort::ResettingPort(int port) {
  const int listening = closeOnExec(::socket(AF_INET, SOCK_STREAM, 0));
  const int on = 1;  // the server that comes next binds the same port at once
  ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (listening < 0 ||
      ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening, 64) != 0) {
    if (listening >= 0) ::close(listening);
    throw std::runtime_error("unable to listen on 127.0.0.1:" + std::to_string(port));
  }
  socket_ = listening;
  thread_ = std::thread([this, listening] {
    while (!stopping_) {
      pollfd waiting{listening, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;  // in slices, so that stopping is seen
      const int connection = closeOnExec(::accept(listening, nullptr, nullptr));
      if (connection < 0) continue;
      const linger reset{1, 0};  // closing then sends a reset, not an orderly end
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      ::close(connection);
    }
  });
}

ResettingPort::~ResettingPort() {
  stopping_ = true;
  thread_.join();
  ::close(static_cast<int>(socket_));
}

}  // namespace varlo::sim
