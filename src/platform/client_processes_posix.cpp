#include "platform/client_processes.hpp"

namespace varlo::platform {

// macOS and Linux builds list the client with ps, which shows the command lines itself.
Result<std::string> listCommandLines(std::string_view /*executableName*/) {
  return Error("reading the command lines of processes is not available on this system");
}

Result<std::vector<ProcessImage>> listProcessImages(std::string_view /*executableName*/) {
  return Error("reading the programs of processes is not available on this system");
}

Result<std::string> runningProgramName(std::uint32_t /*id*/) {
  return Error("reading the programs of processes is not available on this system");
}

}  // namespace varlo::platform
