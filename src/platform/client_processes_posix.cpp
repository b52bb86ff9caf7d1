#include "platform/client_processes.hpp"

namespace varlo::platform {

// macOS and Linux builds list the client with ps, which shows the command lines itself.
Result<std::string> listCommandLines(std::string_view /*executableName*/) {
  return Error("reading the command lines of processes is not available on this system");
}

}  // namespace varlo::platform
