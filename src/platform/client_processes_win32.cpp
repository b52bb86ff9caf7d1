#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <tlhelp32.h>
#include <winternl.h>

#include <vector>

#include "platform/client_processes.hpp"

namespace varlo::platform {
namespace {

// ProcessCommandLineInformation (Windows 8.1 and later): the command line as a UNICODE_STRING
// followed by its characters, readable with PROCESS_QUERY_LIMITED_INFORMATION alone.
constexpr auto kProcessCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);

bool sameName(const wchar_t* a, const std::wstring& b) {
  return ::CompareStringOrdinal(a, -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The command line of process `id`, or nothing when it cannot be read.
bool readCommandLine(DWORD id, std::wstring* commandLine) {
  OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (!process.valid()) return false;
  std::vector<unsigned char> buffer(sizeof(UNICODE_STRING) + 1024);
  for (int attempt = 0; attempt < 4; ++attempt) {
    ULONG needed = 0;
    NTSTATUS status =
        ::NtQueryInformationProcess(process.get(), kProcessCommandLineInformation, buffer.data(),
                                    static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch || status == kBufferTooSmall) {
      buffer.resize(needed > buffer.size() ? needed : buffer.size() * 2);
      continue;
    }
    if (!NT_SUCCESS(status)) return false;
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    commandLine->assign(text->Buffer, text->Length / sizeof(wchar_t));
    return true;
  }
  return false;
}

}  // namespace

Result<std::string> listCommandLines(std::string_view executableName) {
  OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) {
    DWORD code = ::GetLastError();
    return systemError("unable to list processes", code);
  }
  const std::wstring wanted = widen(executableName);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::string lines;
  int unreadable = 0;
  bool any = false;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (!sameName(entry.szExeFile, wanted)) continue;
    std::wstring commandLine;
    if (!readCommandLine(entry.th32ProcessID, &commandLine)) {
      ++unreadable;
      continue;
    }
    any = true;
    lines += narrow(commandLine) + "\n";
  }
  if (!any && unreadable > 0) {
    return Error(fill("unable to read the command line of any process named %s",
                      std::string(executableName)));
  }
  return lines;
}

}  // namespace varlo::platform
