// Calls, flags and a path that only Linux has: the check of what the mac kind compiles must find
// each of them here.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

int linuxOnlyProbe(int socket) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  char byte = 0;
  auto sent = ::send(socket, &byte, 1, MSG_NOSIGNAL);
  return static_cast<int>(sent) + ::open("/proc/self/status", O_RDONLY);
}
