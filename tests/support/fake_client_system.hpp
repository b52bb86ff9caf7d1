#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "discovery/lockfile.hpp"

namespace varlo::testing {

using discovery::ClientSystem;

// A system for the lockfile search: client processes with fixed programs, files at fixed paths,
// and running processes' programs by pid. It records the files asked for.
struct FakeClientSystem {
  std::vector<platform::ProcessImage> clients;
  bool listingFails = false;
  std::map<std::string, std::string> files;
  std::map<std::uint32_t, std::string> running;
  std::string programData = "C:\\ProgramData";
  std::vector<std::string> read;

  ClientSystem system() {
    return {[this]() -> Result<std::vector<platform::ProcessImage>> {
              if (listingFails) return Error("no snapshot");
              return clients;
            },
            [this](const std::string& path) -> Result<std::string> {
              read.push_back(path);
              auto found = files.find(path);
              if (found == files.end()) return Error("open " + path + ": not found");
              return found->second;
            },
            [this](std::uint32_t pid) {
              auto found = running.find(pid);
              return found == running.end() ? std::string() : found->second;
            },
            [this](const char* name) {
              return std::string(name) == "ProgramData" ? programData : std::string();
            }};
  }
};

}  // namespace varlo::testing
