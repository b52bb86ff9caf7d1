#pragma once

#include <functional>
#include <map>
#include <string>

namespace varlo::sim {

using Options = std::map<std::string, std::string>;

// Reads "--name=value" arguments (and bare "--name" flags, whose value is empty).
Options parseOptions(int argc, char** argv);

// Runs a simulator program: `serve` sets the simulator up and then calls the function it is given,
// which returns once SIGINT or SIGTERM arrives (on Windows, Ctrl-C or Ctrl-Break). A failure is
// told with the program's usage and exit status 2.
int runUntilStopped(const char* name, const char* usage,
                    const std::function<void(const std::function<void()>& waitForStop)>& serve);

}  // namespace varlo::sim
