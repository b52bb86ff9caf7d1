#pragma once

#include <functional>

namespace varlo::sim {

// Takes the requests to stop away from their default action: SIGINT and SIGTERM on POSIX, Ctrl-C,
// Ctrl-Break and the console's closing on Windows. Called before any thread starts, so that every
// thread keeps them away too. Gives the function that waits until one arrives.
std::function<void()> takeStopRequests();

}  // namespace varlo::sim
