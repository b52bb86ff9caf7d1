#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "relaunch.hpp"

namespace varlo::sim {

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("unable to find a free port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

void relaunchWith(std::vector<std::string> args) {
  std::vector<char*> pointers;
  for (auto& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
#ifdef __linux__
  // The program itself, however it was found.
  ::execv("/proc/self/exe", pointers.data());
#else
  // macOS has no /proc: the program as it was started, which tests and scripts give by its path.
  ::execv(pointers[0], pointers.data());
#endif
  throw std::runtime_error(std::string("unable to restart: ") + std::strerror(errno));
}

int currentProcessId() {
  return static_cast<int>(::getpid());
}

}  // namespace varlo::sim
