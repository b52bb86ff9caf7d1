#include <atomic>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "platform/wide_win32.hpp"

namespace varlo::platform {
namespace {

bool isSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Where the folders below the root begin: after "C:\", "\\server\share\" or a leading slash.
std::size_t rootLength(std::wstring_view path) {
  // "C:\a" gives 3 but "C:a" gives 2: without the separator the rest is relative to the current
  // folder of that drive.
  if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 && isSeparator(path[2]) ? 3 : 2;
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    std::size_t separators = 0, at = 2;
    // Steps over the server and share names. For "\\srv\pub\x" the loop ends at 10, just past the
    // second separator; for "\\srv\pub" it ends with the text.
    for (; at < path.size() && separators < 2; ++at) separators += isSeparator(path[at]);
    return at;
  }
  return path.empty() || !isSeparator(path[0]) ? 0 : 1;
}

DWORD attributesOf(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str());
}

// INVALID_FILE_ATTRIBUTES has every bit set, so testing the directory bit alone would take a
// missing path for a folder.
bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Status makeOneFolder(const std::wstring& folder, const std::string& shown) {
  DWORD attributes = attributesOf(folder);
  if (isFolder(attributes)) return {};
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return systemError("mkdir " + shown, ERROR_ALREADY_EXISTS);
  }
  if (::CreateDirectoryW(folder.c_str(), nullptr)) return {};
  DWORD code = ::GetLastError();
  // Another thread or process may create the folder after the query above; that counts as success
  // only if a folder, not a file, now has the name.
  if (code == ERROR_ALREADY_EXISTS && isFolder(attributesOf(folder))) return {};  // made meanwhile
  return systemError("mkdir " + shown, code);
}

// A name for the temporary file beside `path` that no other save, in this process or another,
// is using at the same moment.
std::wstring temporaryName(const std::wstring& path) {
  static std::atomic<unsigned long> counter{0};
  // The process id keeps processes apart and the atomic counter keeps threads apart, as in
  // "x.json.812-3.tmp".
  return path + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(++counter) + L".tmp";
}

Status writeAll(HANDLE file, std::string_view bytes, const std::string& shown) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length, so large content goes out in pieces of at most 1 GiB.
    DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
      DWORD code = ::GetLastError();
      return systemError("write " + shown, code);
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

PathStatus pathStatus(const std::string& path) {
  if (attributesOf(widen(path)) != INVALID_FILE_ATTRIBUTES) return PathStatus::Exists;
  DWORD code = ::GetLastError();
  // The first code means the last name is missing, the second that a folder on the way is. Other
  // failures, such as a denied query, prove nothing about the path.
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return PathStatus::Missing;
  return PathStatus::Unknown;
}

Status makeFolders(const std::string& path, int /*mode: Windows folders have no mode bits*/) {
  const std::wstring wide = widen(path);
  // Parents must come first, since CreateDirectoryW makes only the last name. "C:\a\\b" starts at
  // 3, makes "C:\a" at 4, skips 5 and makes the whole path at 7. An empty path makes nothing and
  // succeeds.
  for (std::size_t at = rootLength(wide); at <= wide.size(); ++at) {
    if (at < wide.size() && !isSeparator(wide[at])) continue;
    if (at == 0 || isSeparator(wide[at - 1])) continue;  // a doubled separator names no folder
    if (auto made = makeOneFolder(wide.substr(0, at), path); !made) return made;
  }
  return {};
}

Status changeFolder(const std::string& path) {
  if (::SetCurrentDirectoryW(widen(path).c_str())) return {};
  DWORD code = ::GetLastError();
  return systemError("chdir " + path, code);
}

Result<std::string> homeFolder() {
  std::string home = environmentValue("USERPROFILE");
  if (home.empty()) return Error("%USERPROFILE% is not defined");
  return home;
}

Result<std::string> absolutePath(const std::string& path) {
  const std::wstring wide = widen(path);
  // A drive and a separator, or a network share, name a place whatever the working directory;
  // such paths stay exactly as they are, slashes included.
  if (wide.size() >= 3 && wide[1] == L':' && isSeparator(wide[2])) return path;
  if (wide.size() >= 2 && isSeparator(wide[0]) && isSeparator(wide[1])) return path;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      DWORD code = ::GetLastError();
      return systemError("find the full path of " + path, code);
    }
    // On success the length leaves out the closing null, so it is below the buffer size. Otherwise
    // it is the size needed with the null: a 300-character result first returns 301, then fits.
    if (length < full.size()) {
      full.resize(length);
      return narrow(full);
    }
    full.resize(length);
  }
}

std::string environmentValue(const char* name) {
  const std::wstring wideName = widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    DWORD length =
        ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // The length follows the same rule as in absolutePath. The loop asks again after growing, as
    // the variable may have changed in between.
    if (length < value.size()) {
      value.resize(length);  // 0 when unset
      return narrow(value);
    }
    value.resize(length);
  }
}

Result<std::string> readWholeFile(const std::string& path) {
  // Sharing delete too: a save may rename its new file over this one while it is being read.
  OwnedHandle file(::CreateFileW(widen(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD code = ::GetLastError();
    return systemError("open " + path, code);
  }
  // A device (the console, a serial port) or a pipe would keep the read waiting.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
    return Error("read " + path + ": not a regular file");
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      DWORD code = ::GetLastError();
      return systemError("read " + path, code);
    }
    if (got == 0) return content;
    content.append(buffer, got);
  }
}

Result<std::vector<std::string>> regularFilesIn(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((widen(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    return systemError("open folder " + folder, code);
  }
  std::vector<std::string> names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      names.push_back(narrow(found.cFileName));
  } while (::FindNextFileW(search, &found));
  DWORD code = ::GetLastError();
  ::FindClose(search);
  if (code != ERROR_NO_MORE_FILES) return systemError("read folder " + folder, code);
  return names;
}

Status removeFile(const std::string& path) {
  if (::DeleteFileW(widen(path).c_str())) return {};
  DWORD code = ::GetLastError();
  return systemError("remove " + path, code);
}

namespace {

// Writes `bytes` to a new temporary file beside `target` and moves it to `target` with `flags`.
// On failure the temporary file is deleted; `inTheWay` tells whether a file at the target stood
// in the way of a move that may not replace it.
Status moveNewFile(const std::wstring& target, const std::string& path, const std::string& bytes,
                   DWORD flags, bool* inTheWay = nullptr) {
  const std::wstring temporary = temporaryName(target);
  OwnedHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD code = ::GetLastError();
    return systemError("open " + path, code);
  }
  auto discard = [&](Error error) {
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return error;
  };
  if (auto written = writeAll(file.get(), bytes, path); !written) return discard(written.error());
  if (!::FlushFileBuffers(file.get())) {
    DWORD code = ::GetLastError();
    return discard(systemError("flush " + path, code));
  }
  file.reset();
  if (!::MoveFileExW(temporary.c_str(), target.c_str(), flags)) {
    DWORD code = ::GetLastError();
    if (inTheWay) *inTheWay = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    return discard(systemError("rename " + path, code));
  }
  return {};
}

}  // namespace

Status replaceFile(const std::string& path, const std::string& bytes, int /*newFileMode*/) {
  const std::wstring target = widen(path);
  DWORD existing = attributesOf(target);
  if (existing != INVALID_FILE_ATTRIBUTES &&
      (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) {
    // Refused before anything is written, as writing into the file itself would be.
    return systemError("open " + path, ERROR_ACCESS_DENIED);
  }
  return moveNewFile(target, path, bytes, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

Result<bool> createFile(const std::string& path, const std::string& bytes, int /*newFileMode*/) {
  // Without MOVEFILE_REPLACE_EXISTING, the move fails on whatever stands at the target.
  bool inTheWay = false;
  if (auto moved = moveNewFile(widen(path), path, bytes, MOVEFILE_WRITE_THROUGH, &inTheWay);
      !moved) {
    if (inTheWay) return false;
    return moved.error();
  }
  return true;
}

}  // namespace varlo::platform
