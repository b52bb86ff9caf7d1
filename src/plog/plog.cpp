#include "plog/plog.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "common/result.hpp"
#include "platform/console.hpp"

namespace varlo::plog {
namespace {

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

}  // namespace

void Println(std::string_view text) {
  static std::mutex writing;
  std::string line = timestamp();
  line += ' ';
  line += text;
  if (line.back() != '\n') line += '\n';
  std::lock_guard lock(writing);
  platform::writeError(line);
}

void fatalWithCode(std::string_view code) {
  Println(fill("Fatal error, closing program. Code: %s\n", code));
  // A window that closes with Varlo would take what it says with it.
  if (platform::aloneInConsoleWindow()) {
    platform::printLine("Press Enter to close this window.");
    platform::waitForEnter();
  }
  std::fflush(stdout);
  // The watcher thread may still be running: end at once, without running destructors under it.
  std::_Exit(1);
}

}  // namespace varlo::plog
