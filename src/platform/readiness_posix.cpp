/*
 * Waits without a timeout on two descriptors, through poll() or select() as the caller picks, and
 * writes `ready` only when the wait succeeds.
 */
#include "platform/readiness_posix.hpp"

#include <poll.h>
#include <sys/select.h>

#include <algorithm>
#include <cerrno>

namespace varlo::platform {

bool waitReadable(WaitCall call, int input, int wake, Readable& ready) {
  if (call == WaitCall::poll) {
    pollfd fds[2] = {{input, POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) return false;
    ready = {fds[0].revents != 0, fds[1].revents != 0};
    return true;
  }
  // An fd_set has room only for descriptors below FD_SETSIZE; FD_SET on a larger one would write
  // outside it.
  if (input >= FD_SETSIZE || wake >= FD_SETSIZE) {
    errno = EBADF;
    return false;
  }
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(input, &readable);
  FD_SET(wake, &readable);
  if (::select(std::max(input, wake) + 1, &readable, nullptr, nullptr, nullptr) < 0) return false;
  ready = {FD_ISSET(input, &readable) != 0, FD_ISSET(wake, &readable) != 0};
  return true;
}

}  // namespace varlo::platform
