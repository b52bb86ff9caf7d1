#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/process.hpp"

extern char** environ;

namespace varlo::platform {
namespace {

// Reads errno, so it does not suit posix_spawn, which returns its error code instead.
Error systemError(std::string_view what) {
  return Error(std::string(what) + ": " + std::strerror(errno));
}

// The regular-file test matters because directories usually pass the X_OK check as well.
bool isExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Closes a descriptor when it goes out of scope.
struct ScopedFd {
  int fd = -1;
  ~ScopedFd() {
    if (fd >= 0) ::close(fd);
  }
};

// The absolute entries of PATH, in order. Empty and relative entries name the working
// directory, which is the data folder while the program runs.
std::vector<std::string_view> absolutePathFolders() {
  // The views returned point into the environment's own string and hold only while PATH is
  // unchanged; both callers copy them at once.
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  std::vector<std::string_view> absolute;
  while (!folders.empty()) {
    auto end = folders.find(':');
    // For "/usr/bin::bin:/bin" this keeps "/usr/bin" and "/bin". After the last colon, end is npos
    // and substr takes the rest.
    std::string_view folder = folders.substr(0, end);
    folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    if (!folder.empty() && folder.front() == '/') absolute.push_back(folder);
  }
  return absolute;
}

// The environment as it is, except that PATH holds its absolute entries only: a shell child
// looks its own commands up there too.
std::vector<std::string> childEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("PATH=")) entries.emplace_back(*entry);
  }
  std::string path;
  for (auto folder : absolutePathFolders()) path += (path.empty() ? "" : ":") + std::string(folder);
  entries.push_back("PATH=" + path);
  return entries;
}

// Makes the child of `actions` and `attributes` start with its three standard streams alone:
// libcurl's sockets, for one, are not close-on-exec, and a file manager has no business with
// Varlo's connection to the client.
void inheritStandardStreamsOnly([[maybe_unused]] posix_spawn_file_actions_t& actions,
                                [[maybe_unused]] posix_spawnattr_t& attributes) {
#if defined(POSIX_SPAWN_CLOEXEC_DEFAULT)
  // macOS: only the descriptors that the file actions name are passed on.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_CLOEXEC_DEFAULT);
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#else
  // Elsewhere the open descriptors are made close-on-exec here; one that another thread opens
  // meanwhile may still slip through.
  for (int fd = STDERR_FILENO + 1, last = static_cast<int>(::sysconf(_SC_OPEN_MAX)); fd < last;
       ++fd) {
    if (int flags = ::fcntl(fd, F_GETFD); flags != -1) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
#endif
}

// Starts the program found at `path` under the name `program` with `args`, its standard output
// going to `output` and its other streams to /dev/null, and no other descriptor passed on; gives
// the child's process id.
Result<pid_t> spawnChild(const std::string& program, const std::string& path,
                         const std::vector<std::string>& args, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  inheritStandardStreamsOnly(actions, attributes);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  auto environment = childEnvironment();
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  int spawned =
      ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    return Error(fill("unable to start \"%s\": ", program) + std::strerror(spawned));
  }
  return child;
}

}  // namespace

Result<std::string> findInPath(const std::string& program) {
  // A slash would let a name such as "../tool" lead out of the PATH folders.
  if (program.empty() || program.find('/') != std::string::npos) {
    return Error(fill("program \"%s\" is not a bare name", program));
  }
  for (auto folder : absolutePathFolders()) {
    std::string candidate = std::string(folder) + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
  }
  return Error(fill("executable file \"%s\" not found in the folders of PATH", program));
}

Status startProgram(const std::string& program, const std::vector<std::string>& args) {
  auto found = findInPath(program);
  if (!found) return found.error();
  auto child = spawnChild(program, *found, args, -1);
  if (!child) return child.error();
  // Waited for apart, so that it leaves no zombie behind and the caller goes on at once.
  std::thread([pid = *child] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

Result<std::string> runProgram(const std::string& program, const std::vector<std::string>& args) {
  auto found = findInPath(program);
  if (!found) return found.error();

  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return systemError("unable to make a pipe");
  ScopedFd readEnd{pipeFds[0]}, writeEnd{pipeFds[1]};
  // Neither end may leak into children that another thread starts meanwhile.
  ::fcntl(readEnd.fd, F_SETFD, FD_CLOEXEC);
  ::fcntl(writeEnd.fd, F_SETFD, FD_CLOEXEC);

  auto spawned = spawnChild(program, *found, args, writeEnd.fd);
  if (!spawned) return spawned.error();
  const pid_t child = *spawned;
  ::close(writeEnd.fd);
  writeEnd.fd = -1;

  std::string output;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(readEnd.fd, buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return systemError(fill("unable to wait for \"%s\"", program));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return output;
  if (WIFEXITED(status)) return Error("exit status " + std::to_string(WEXITSTATUS(status)));
  if (WIFSIGNALED(status)) return Error("killed by signal " + std::to_string(WTERMSIG(status)));
  return Error("ended abnormally");
}

}  // namespace varlo::platform
