#include "platform/console.hpp"

#include <cstdio>
#include <mutex>
#include <string>

namespace varlo::platform {

void printLine(std::string_view line) {
  static std::mutex writing;
  std::string whole(line);
  whole += '\n';
  std::lock_guard lock(writing);
  std::fwrite(whole.data(), 1, whole.size(), stdout);
  std::fflush(stdout);
}

}  // namespace varlo::platform
