#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/console.hpp"

namespace varlo::platform {

void printLine(std::string_view line) {
  static std::mutex writing;
  std::string whole(line);
  whole += '\n';
  std::lock_guard lock(writing);
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

void writeError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

Result<InputByte> readInputByte(const StopSignal& stop) {
  // Wake up now and then to look at the stop signal; a blocking read could not be interrupted.
  constexpr int kStopCheckMillis = 100;
  for (;;) {
    if (stop.raised()) return InputByte{InputByte::Kind::Stopped, 0};
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&input, 1, kStopCheckMillis);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Error(fill("unable to wait for console input: %s", std::strerror(errno)));
    }
    if (ready == 0) continue;
    unsigned char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return InputByte{InputByte::Kind::Byte, byte};
    if (got == 0) return InputByte{InputByte::Kind::End, 0};
    if (errno == EINTR || errno == EAGAIN) continue;
    return Error(fill("unable to read console input: %s", std::strerror(errno)));
  }
}

}  // namespace varlo::platform
