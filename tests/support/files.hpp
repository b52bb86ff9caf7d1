#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace varlo::testing {

// Sets the process's umask and restores it at the end.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

// The permission bits of `path`; -1 when it cannot be queried.
int modeOf(const std::filesystem::path& path);

// The names of the entries of `folder`, hidden ones included, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace varlo::testing
