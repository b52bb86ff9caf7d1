#include <signal.h>

#include <cerrno>

#include "platform/client_processes.hpp"

namespace varlo::platform {

// macOS and Linux builds list the client with ps, which shows the command lines itself.
Result<std::string> listCommandLines(std::string_view /*executableName*/) {
  return Error("reading the command lines of processes is not available on this system");
}

Result<std::vector<ProcessImage>> listProcessImages(std::string_view /*executableName*/) {
  return Error("reading the programs of processes is not available on this system");
}

bool processRunning(std::uint32_t id) {
  const auto pid = static_cast<pid_t>(id);
  if (pid <= 0 || static_cast<std::uint32_t>(pid) != id) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace varlo::platform
