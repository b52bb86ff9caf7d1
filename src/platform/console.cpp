/*
 * Completes the line before taking the lock, which then covers just one write.
 */
#include "platform/console.hpp"

#include <mutex>
#include <string>

namespace varlo::platform {

void printLine(std::string_view line) {
  static std::mutex writing;
  std::string whole(line);
  whole += '\n';
  std::lock_guard lock(writing);
  writeOutput(whole);
}

}  // namespace varlo::platform
