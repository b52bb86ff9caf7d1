#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace varlo::platform {

// The command lines of the running processes whose executable is named `executableName` (letter
// case aside), one line each, read straight from the operating system: the way to find the game
// client where no listing command is installed. Processes whose command line cannot be read are
// passed over, so none readable gives no lines; it fails only when the system cannot list
// processes, or on systems where no such reading exists.
Result<std::string> listCommandLines(std::string_view executableName);

// A running process and the full path of its program; the path is empty where the system does not
// tell it.
struct ProcessImage {
  std::uint32_t id = 0;
  std::string path;
};

// The running processes whose executable is named `executableName` (letter case aside), with
// their programs' paths. The path can often be read where the command line cannot (a process run
// as administrator). It fails only when the system cannot list processes, or on systems where no
// such listing exists.
Result<std::vector<ProcessImage>> listProcessImages(std::string_view executableName);

// The executable name (such as "LeagueClient.exe") of the running process with this id, as the
// system's list of processes gives it, without opening the process; empty when no process has
// this id. It fails only when the system cannot list processes, or on systems where no such
// listing exists.
Result<std::string> runningProgramName(std::uint32_t id);

}  // namespace varlo::platform
