#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console.hpp"
#include "platform/readiness_posix.hpp"

namespace varlo::platform {
namespace {

// A pipe that raising the stop signal writes to, so that the wait for input sleeps until a byte
// comes or the signal is raised instead of waking up now and then to look. Process-wide: only
// one thread reads the console.
struct WakePipe {
  int readEnd = -1;
  int writeEnd = -1;

  // pipe() then fcntl(), since macOS has no pipe2(). No child can inherit the ends in between:
  // children are started on the main thread only, the one that reads the console.
  WakePipe() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    for (int fd : fds) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    readEnd = fds[0], writeEnd = fds[1];
  }

  void wake() const {
    const char byte = 1;
    (void)!::write(writeEnd, &byte, 1);  // a full pipe already wakes the reader
  }

  void drain() const {
    char bytes[64];
    while (::read(readEnd, bytes, sizeof bytes) > 0) {
    }
  }
};

const WakePipe& wakePipe() {
  static const WakePipe pipe;
  return pipe;
}

}  // namespace

void writeOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void writeError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void setWindowTitle(std::string_view) {}

Result<InputByte> readInputByte(const StopSignal& stop) {
  const WakePipe& wakes = wakePipe();
  if (wakes.readEnd < 0) return Error("unable to wait for console input: no wake pipe");
  auto watch = stop.watch([&wakes] { wakes.wake(); });
  for (;;) {
    if (stop.raised()) return InputByte{InputByte::Kind::Stopped, 0};
    Readable ready;
    if (!waitReadable(kConsoleWaitCall, STDIN_FILENO, wakes.readEnd, ready)) {
      if (errno == EINTR) continue;
      return Error(fill("unable to wait for console input: %s", std::strerror(errno)));
    }
    if (ready.wake) wakes.drain();  // stale wakes of an earlier raise are dropped too
    if (!ready.input) continue;
    unsigned char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) return InputByte{InputByte::Kind::Byte, byte};
    // A terminal gives no byte when Ctrl-D is typed at the start of a line, and goes on after it.
    if (got == 0)
      return InputByte{::isatty(STDIN_FILENO) ? InputByte::Kind::EndKey : InputByte::Kind::End, 0};
    if (errno == EINTR || errno == EAGAIN) continue;
    return Error(fill("unable to read console input: %s", std::strerror(errno)));
  }
}

bool aloneInConsoleWindow() {
  return false;
}

void waitForEnter() {}

}  // namespace varlo::platform
