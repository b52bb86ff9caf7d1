#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace varlo::platform {
namespace {

// "open data/x.json: permission denied": the operation, the path and the system's reason.
Error systemError(std::string_view operation, const std::string& path, int code) {
  std::string reason = std::strerror(code);
  if (!reason.empty()) {
    reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  }
  return Error(std::string(operation) + " " + path + ": " + reason);
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  // Closes now, so that a failure of the close can be seen.
  int close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// The folder that holds `path`, as a path that can be opened.
std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return systemError("write", path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Puts the file's content on the disk itself. On macOS fsync leaves it in the drive's own cache,
// which only F_FULLFSYNC empties; where that is refused (some file systems), fsync is all there is.
int flushToDisk(int fd) {
#ifdef F_FULLFSYNC
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
  return ::fsync(fd);
}

// Flushes the folder's entry list, so that a rename inside it survives a crash.
Status syncFolder(const std::string& folder) {
  Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return systemError("open", folder, errno);
  // Some file systems cannot flush a folder at all; there is nothing more to do on them.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return systemError("sync", folder, errno);
  return {};
}

// Gives the file `name` that was just made at `fd` its mode and `bytes`, flushed to disk, and
// closes it; on failure the file is deleted.
Status fillNewFile(Descriptor& fd, const std::string& name, const std::string& bytes, int mode) {
  Status written = [&]() -> Status {
    // The mode is set outright so that the umask does not change it.
    if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0)
      return systemError("chmod", name, errno);
    if (auto status = writeAll(fd.get(), bytes, name); !status) return status;
    if (flushToDisk(fd.get()) != 0) return systemError("sync", name, errno);
    if (fd.close() != 0) return systemError("close", name, errno);
    return {};
  }();
  if (!written) ::unlink(name.c_str());
  return written;
}

// Where the new content waits until it is renamed over the target. The name never ends in
// ".json", so a temporary file left by a killed process is never taken for a settings file.
constexpr char kTemporaryPrefix[] = ".varlo-tmp-";

// Writes `bytes` to a new temporary file in `folder` with `mode` and flushes it to disk.
Result<std::string> writeTemporary(const std::string& folder, const std::string& bytes, int mode) {
  std::string name = folder + "/" + kTemporaryPrefix + "XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  // mkostemp opens a name of its own making exclusively, readable by the owner alone.
  Descriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) return systemError("create temporary file in", folder, errno);
  name = pattern.data();

  if (auto filled = fillNewFile(fd, name, bytes, mode); !filled) return filled.error();
  return name;
}

// Writes `bytes` to `path` through a descriptor that creates it, and only it: for a file system
// that has no hard links.
Result<bool> createExclusively(const std::string& path, const std::string& bytes, int mode) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (fd.get() < 0) {
    if (errno == EEXIST) return false;
    return systemError("create", path, errno);
  }
  if (auto filled = fillNewFile(fd, path, bytes, mode); !filled) return filled.error();
  return true;
}

}  // namespace

PathStatus pathStatus(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return PathStatus::Exists;
  if (errno == ENOENT || errno == ENOTDIR) return PathStatus::Missing;
  return PathStatus::Unknown;
}

Status makeFolders(const std::string& path, int mode) {
  if (path.empty()) return systemError("mkdir", path, ENOENT);
  // Each prefix that ends before a slash, and then the whole path, is made unless it is there.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string prefix = path.substr(0, end);
    if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), mode) != 0) {
      int cause = errno;
      struct stat info {};
      if (cause != EEXIST) return systemError("mkdir", prefix, cause);
      if (::stat(prefix.c_str(), &info) != 0) return systemError("stat", prefix, errno);
      if (!S_ISDIR(info.st_mode)) return systemError("mkdir", prefix, ENOTDIR);
    }
    if (end == std::string::npos) return {};
  }
}

Status changeFolder(const std::string& path) {
  if (::chdir(path.c_str()) != 0) return systemError("chdir", path, errno);
  return {};
}

Result<std::string> homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);

  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  struct passwd entry {};
  struct passwd* found = nullptr;
  int code = 0;
  while ((code = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
         ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (code != 0) {
    return Error(std::string("HOME is not set and the user database failed: ") +
                 std::strerror(code));
  }
  if (!found || !found->pw_dir || !*found->pw_dir) {
    return Error("HOME is not set and the user database names no home folder");
  }
  return std::string(found->pw_dir);
}

Result<std::string> absolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::vector<char> buffer(256);
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return systemError("find the working directory for", path, errno);
    buffer.resize(buffer.size() * 2);
  }
  std::string folder = buffer.data();
  if (!folder.ends_with('/')) folder += '/';
  return folder + path;
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

Result<std::string> readWholeFile(const std::string& path) {
  // Opened without waiting, as a pipe or a device would make the open wait for a writer or a
  // line, and never made the controlling terminal; read only once it proves a regular file.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return systemError("open", path, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return systemError("stat", path, errno);
  if (S_ISDIR(info.st_mode)) return systemError("read", path, EISDIR);
  if (!S_ISREG(info.st_mode)) return Error("read " + path + ": not a regular file");

  std::string content;
  char chunk[16384];
  for (;;) {
    ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return systemError("read", path, errno);
    }
    if (got == 0) return content;
    content.append(chunk, static_cast<std::size_t>(got));
  }
}

Result<std::vector<std::string>> regularFilesIn(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return systemError("open folder", folder, errno);
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // Followed as a read of the file would follow it.
    if (::fstatat(::dirfd(listing), name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
    errno = 0;
  }
  const int cause = errno;
  ::closedir(listing);
  if (cause != 0) return systemError("read folder", folder, cause);
  return names;
}

Status removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return systemError("remove", path, errno);
  return {};
}

Status replaceFile(const std::string& path, const std::string& bytes, int newFileMode) {
  int mode = newFileMode;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return systemError("open", path, EISDIR);
    // A file that nobody may write to was made read-only on purpose, even for a process that the
    // permission bits do not bind.
    constexpr mode_t anyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if (::access(path.c_str(), W_OK) != 0) return systemError("open", path, errno);
    if ((info.st_mode & anyWrite) == 0) return systemError("open", path, EACCES);
    mode = static_cast<int>(info.st_mode & 07777);
  } else if (errno != ENOENT) {
    return systemError("stat", path, errno);
  }

  std::string folder = folderOf(path);
  auto temporary = writeTemporary(folder, bytes, mode);
  if (!temporary) return temporary.error();
  if (::rename(temporary->c_str(), path.c_str()) != 0) {
    int cause = errno;
    ::unlink(temporary->c_str());
    return systemError("rename", path, cause);
  }
  // The new content is in place once the rename is done. A folder that cannot be flushed only
  // leaves the rename less sure to outlive a crash: the save has still happened.
  (void)syncFolder(folder);
  return {};
}

Result<bool> createFile(const std::string& path, const std::string& bytes, int newFileMode) {
  std::string folder = folderOf(path);
  auto temporary = writeTemporary(folder, bytes, newFileMode);
  if (!temporary) return temporary.error();
  // A link, unlike a rename, never replaces what stands at its name.
  const int linked = ::link(temporary->c_str(), path.c_str());
  const int cause = errno;
  ::unlink(temporary->c_str());
  if (linked != 0) {
    if (cause == EEXIST) return false;
    if (cause == EPERM || cause == ENOTSUP || cause == EOPNOTSUPP || cause == ENOSYS) {
      return createExclusively(path, bytes, newFileMode);
    }
    return systemError("link", path, cause);
  }
  (void)syncFolder(folder);
  return true;
}

}  // namespace varlo::platform
