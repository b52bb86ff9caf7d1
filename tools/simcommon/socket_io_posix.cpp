/*
 * Drives connected sockets through fcntl, poll and shutdown, with both waits sharing one poll
 * helper.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include "socket_io.hpp"

namespace varlo::sim {
namespace {

// A timeout and a poll error both give false; a negative timeout waits without limit.
bool waitFor(SocketHandle socket, short events, std::chrono::milliseconds timeout) {
  pollfd fd{static_cast<int>(socket), events, 0};
  return ::poll(&fd, 1, static_cast<int>(timeout.count())) > 0;
}

}  // namespace

void makeNonBlocking(SocketHandle socket, bool nonBlocking) {
  const int fd = static_cast<int>(socket);
  // Reads the current flags first so that only O_NONBLOCK changes.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

bool waitReadable(SocketHandle socket, std::chrono::milliseconds timeout) {
  return waitFor(socket, POLLIN, timeout);
}

bool waitWritable(SocketHandle socket, std::chrono::milliseconds timeout) {
  return waitFor(socket, POLLOUT, timeout);
}

void shutdownBoth(SocketHandle socket) {
  ::shutdown(static_cast<int>(socket), SHUT_RDWR);
}

}  // namespace varlo::sim
