#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

// Descriptors made close-on-exec, so that no child that another thread starts holds them open.
// Linux makes them so as they are made; macOS, which has no pipe2 or accept4, right after.
namespace varlo::testing {

inline int closeOnExec(int fd) {
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

inline bool pipeClosedOnExec(int fds[2]) {
#ifdef __linux__
  return ::pipe2(fds, O_CLOEXEC) == 0;
#else
  if (::pipe(fds) != 0) return false;
  closeOnExec(fds[0]);
  closeOnExec(fds[1]);
  return true;
#endif
}

inline int socketClosedOnExec(int domain, int type, int protocol) {
#ifdef __linux__
  return ::socket(domain, type | SOCK_CLOEXEC, protocol);
#else
  return closeOnExec(::socket(domain, type, protocol));
#endif
}

inline int acceptClosedOnExec(int listener) {
#ifdef __linux__
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
#else
  return closeOnExec(::accept(listener, nullptr, nullptr));
#endif
}

}  // namespace varlo::testing
