#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace varlo::platform {

// The command lines of the running processes whose executable is named `executableName` (letter
// case aside), one line each, read straight from the operating system: the way to find the game
// client where no listing command is installed. Processes whose command line cannot be read are
// passed over, so none readable gives no lines; it fails only when the system cannot list
// processes, or on systems where no such reading exists.
Result<std::string> listCommandLines(std::string_view executableName);

}  // namespace varlo::platform
