#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace varlo::testing {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to `name` inside the folder and gives its path.
  std::filesystem::path write(const std::string& name, const std::string& content) const;
  // Writes an executable shell script.
  std::filesystem::path writeScript(const std::string& name, const std::string& body) const;
  // Copies the test child program (tests/helpers/test_child.cpp) into the folder as `name`, with
  // ".exe" appended on Windows, and gives its path.
  std::filesystem::path copyTestChild(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Sets an environment variable (or unsets it, given nullopt) and restores it at the end. Values
// are UTF-8.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

// Makes `folder` the working directory and goes back at the end.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder);
  ~ScopedWorkingFolder();

 private:
  std::filesystem::path saved_;
};

std::string readFile(const std::filesystem::path& path);

// Waits up to 30 s for a program that runs on by itself to make `path`; tells whether it did.
bool waitForFile(const std::filesystem::path& path);

// Paths as the program's UTF-8 text and back (a plain std::string path would be taken in the ANSI
// code page on Windows).
std::string utf8(const std::filesystem::path& path);
std::filesystem::path fromUtf8(const std::string& text);

// The path separator of PATH: ';' on Windows, ':' elsewhere.
extern const char kPathListSeparator;

}  // namespace varlo::testing
