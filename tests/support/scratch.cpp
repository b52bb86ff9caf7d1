/*
 * Gives tests temporary state that undoes itself, along with helpers for files and UTF-8 paths.
 * The scoped types save the old state when built and put it back when destroyed, so nested ones
 * must end in reverse order. Environment variables and the working directory belong to the whole
 * process, so other threads see the change too. The platform branches give the rest of the code
 * one way to reach variables and the path of the running program.
 */
#include "support/scratch.hpp"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "platform/text.hpp"

namespace varlo::testing {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
  // On Windows wchar_t is 16 bits wide, so the UTF-16 units carry over one to one, surrogate pairs
  // included.
  std::u16string text = platform::utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

std::optional<std::string> getVariable(const std::string& name) {
  const wchar_t* value = ::_wgetenv(wide(name).c_str());
  if (!value) return std::nullopt;
  std::wstring text(value);
  return platform::utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

// _wputenv_s keeps the C runtime's copy and the process environment in step.
void setVariable(const std::string& name, const std::optional<std::string>& value) {
  ::_wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
}

fs::path ownExecutable() {
  wchar_t path[32768];
  DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
  return fs::path(std::wstring(path, length));
}

constexpr const char* kExecutableSuffix = ".exe";
#else
// Copies the value out, since the pointer from getenv may not survive a later change to the
// variable. An unset variable gives nullopt, a set but empty one an empty string.
std::optional<std::string> getVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return value;
}

void setVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

fs::path ownExecutable() {
#ifdef __APPLE__
  // macOS has no /proc.
  char path[4096];
  std::uint32_t size = sizeof path;
  // The call fails when the path does not fit the buffer. The path it gives may go through
  // symbolic links, which canonical resolves.
  if (::_NSGetExecutablePath(path, &size) != 0) throw std::runtime_error("no executable path");
  return fs::canonical(path);
#else
  return fs::read_symlink("/proc/self/exe");
#endif
}

constexpr const char* kExecutableSuffix = "";
#endif

}  // namespace

#ifdef _WIN32
const char kPathListSeparator = ';';
#else
const char kPathListSeparator = ':';
#endif

ScratchFolder::ScratchFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = fs::temp_directory_path() / ("varlo-test-" + std::to_string(random()));
    // create_directory gives false when the folder already exists, so a name another run has taken
    // leads to a new number and never to a shared folder.
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("unable to make a scratch folder");
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have taken permissions away, and entries cannot be deleted from a folder that its
  // owner may not write to. They are added back before the removal.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

fs::path ScratchFolder::write(const std::string& name, const std::string& content) const {
  auto file = path_ / fromUtf8(name);
  // The temporary stream closes at the end of the statement, so the file is complete when its path
  // is returned. Binary mode keeps line breaks as given on Windows.
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

fs::path ScratchFolder::writeScript(const std::string& name, const std::string& body) const {
  auto file = write(name, "#!/bin/sh\n" + body);
  // Replaces the permissions with 0750: all for the owner, read and execute for the group.
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return file;
}

fs::path ScratchFolder::copyTestChild(const std::string& name) const {
  // The child program is looked up beside the running test binary, whatever the working directory,
  // so both must be built into the same folder.
  auto child =
      ownExecutable().parent_path() / (std::string("varlo_test_child") + kExecutableSuffix);
  auto copy = path_ / (name + kExecutableSuffix);
  fs::copy_file(child, copy, fs::copy_options::overwrite_existing);
  return copy;
}

// The old value is read through name_, because the parameter has been moved from by then; this
// relies on name_ being declared before saved_.
ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), saved_(getVariable(name_)) {
  setVariable(name_, value);
}

ScopedEnv::~ScopedEnv() {
  setVariable(name_, saved_);
}

ScopedWorkingFolder::ScopedWorkingFolder(const fs::path& folder) : saved_(fs::current_path()) {
  fs::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  fs::current_path(saved_);
}

// A file that cannot be opened gives an empty string, so a caller that must tell the two apart has
// to check for the file itself.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool waitForFile(const fs::path& path) {
  // 600 rounds of 50 ms make the 30 s. Only existence is checked, so the file's writer may not
  // have finished when this returns true.
  for (int i = 0; i < 600 && !fs::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return fs::exists(path);
}

std::string utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

}  // namespace varlo::testing
