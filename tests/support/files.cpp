/*
 * Small helpers for tests that check what is on disk: they set the umask for a scope and read
 * modes and entry names.
 */
#include "support/files.hpp"

#include <sys/stat.h>

#include <algorithm>

namespace varlo::testing {

ScopedUmask::ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}

ScopedUmask::~ScopedUmask() {
  ::umask(saved_);
}

int modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  // Drops the file type but keeps the set-id and sticky bits.
  return static_cast<int>(info.st_mode & 07777);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace varlo::testing
