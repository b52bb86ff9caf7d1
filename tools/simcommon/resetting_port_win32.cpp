#include <winsock2.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "resetting_port.hpp"

namespace varlo::sim {
namespace {

// Winsock is started by cpp-httplib's servers too; each start is matched by a cleanup.
struct WinsockStarted {
  WinsockStarted() {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("no Winsock");
  }
  ~WinsockStarted() { ::WSACleanup(); }
};

}  // namespace

ResettingPort::ResettingPort(int port) {
  static WinsockStarted winsock;
  const SOCKET listening = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  const BOOL on = TRUE;  // the server that comes next binds the same port at once
  ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (listening == INVALID_SOCKET ||
      ::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening, 64) != 0) {
    if (listening != INVALID_SOCKET) ::closesocket(listening);
    throw std::runtime_error("unable to listen on 127.0.0.1:" + std::to_string(port));
  }
  socket_ = static_cast<std::intptr_t>(listening);
  thread_ = std::thread([this, listening] {
    while (!stopping_) {
      WSAPOLLFD waiting{listening, POLLRDNORM, 0};
      if (::WSAPoll(&waiting, 1, 20) <= 0) continue;  // in slices, so that stopping is seen
      const SOCKET connection = ::accept(listening, nullptr, nullptr);
      if (connection == INVALID_SOCKET) continue;
      const linger reset{1, 0};  // closing then sends a reset, not an orderly end
      ::setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
                   sizeof reset);
      ::closesocket(connection);
    }
  });
}

ResettingPort::~ResettingPort() {
  stopping_ = true;
  thread_.join();
  ::closesocket(static_cast<SOCKET>(socket_));
}

}  // namespace varlo::sim
