#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <tlhelp32.h>

#include <vector>

#include "platform/client_processes.hpp"
#include "platform/command_line_win32.hpp"

namespace varlo::platform {
namespace {

bool sameName(const wchar_t* a, const std::wstring& b) {
  return ::CompareStringOrdinal(a, -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Calls `visit` with the snapshot's entry of each running process.
template <class Visit>
Status forEachProcess(Visit visit) {
  OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) {
    DWORD code = ::GetLastError();
    return systemError("unable to list processes", code);
  }
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    visit(entry);
  }
  return {};
}

// Calls `visit` with the id of each running process named `executableName`.
template <class Visit>
Status forEachProcessNamed(std::string_view executableName, Visit visit) {
  const std::wstring wanted = widen(executableName);
  return forEachProcess([&](const PROCESSENTRY32W& entry) {
    if (sameName(entry.szExeFile, wanted)) visit(entry.th32ProcessID);
  });
}

// The full path of process `id`'s program, or empty when it cannot be read.
std::string imagePath(DWORD id) {
  OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process.valid()) return {};
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process.get(), 0, path.data(), &size)) return {};
  path.resize(size);
  return narrow(path);
}

}  // namespace

Result<std::string> listCommandLines(std::string_view executableName) {
  std::string lines;
  auto listed = forEachProcessNamed(executableName, [&](DWORD id) {
    // A process that cannot be read (one that is exiting, or another user's) is passed over:
    // with no readable one left, the client counts as not running, and discovery looks again.
    std::wstring commandLine;
    if (readCommandLine(id, &commandLine)) lines += narrow(commandLine) + "\n";
  });
  if (!listed) return listed.error();
  return lines;
}

Result<std::vector<ProcessImage>> listProcessImages(std::string_view executableName) {
  std::vector<ProcessImage> images;
  auto listed = forEachProcessNamed(executableName, [&](DWORD id) {
    images.push_back(ProcessImage{id, imagePath(id)});
  });
  if (!listed) return listed.error();
  return images;
}

Result<std::string> runningProgramName(std::uint32_t id) {
  std::string name;
  auto listed = forEachProcess([&](const PROCESSENTRY32W& entry) {
    if (entry.th32ProcessID == id) name = narrow(entry.szExeFile);
  });
  if (!listed) return listed.error();
  return name;
}

}  // namespace varlo::platform
