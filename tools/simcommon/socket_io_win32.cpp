/*
 * Drives connected Winsock sockets, with both waits sharing one WSAPoll helper.
 */
#include <winsock2.h>

#include "socket_io.hpp"

namespace varlo::sim {
namespace {

// False means a timeout or a failed poll; errors and hang-ups on the socket count as ready.
bool waitFor(SocketHandle socket, bool write, std::chrono::milliseconds timeout) {
  WSAPOLLFD fd{static_cast<SOCKET>(socket), static_cast<SHORT>(write ? POLLOUT : POLLIN), 0};
  return ::WSAPoll(&fd, 1, static_cast<INT>(timeout.count())) > 0;
}

}  // namespace

void makeNonBlocking(SocketHandle socket, bool nonBlocking) {
  // FIONBIO takes nonzero for non-blocking, zero for blocking.
  u_long mode = nonBlocking ? 1 : 0;
  ::ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &mode);
}

bool waitReadable(SocketHandle socket, std::chrono::milliseconds timeout) {
  return waitFor(socket, false, timeout);
}

bool waitWritable(SocketHandle socket, std::chrono::milliseconds timeout) {
  return waitFor(socket, true, timeout);
}

void shutdownBoth(SocketHandle socket) {
  ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

}  // namespace varlo::sim
