#pragma once

// Listing the client's process with the system's own listing command, whose output holds the
// client's command line.

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "opsys/opsys.hpp"

namespace varlo::discovery {

// The listing for `opSys`'s kind; an unknown kind runs nothing and fails.
Result<std::string> listProcesses(const opsys::OpSys& opSys);

// Lists the client with wmic; where wmic cannot be run or fails, reads the command lines of the
// running LeagueClientUx.exe processes from the system instead.
Result<std::string> getProcessesWindows();
Result<std::string> getProcessesMac();
Result<std::string> getProcessesLinux();

// wmic's output as UTF-8. wmic may write UTF-16 (with or without a byte-order mark); any other
// output is returned unchanged.
std::string listingAsUtf8(std::string_view output);

}  // namespace varlo::discovery
