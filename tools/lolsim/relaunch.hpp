#pragma once

#include <string>
#include <vector>

namespace varlo::sim {

// A port on 127.0.0.1 that nothing listens on right now.
int freePort();

// Replaces this process by this program started with `args` (the first one is the program as it
// was started), whose command line is then the one that process listings show. Returns only by
// throwing: on Windows a process cannot take a new command line, so there the port must be given.
[[noreturn]] void relaunchWith(std::vector<std::string> args);

int currentProcessId();

}  // namespace varlo::sim
