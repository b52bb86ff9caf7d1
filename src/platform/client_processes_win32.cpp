#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <tlhelp32.h>
#include <winternl.h>

#include <utility>
#include <vector>

#include "platform/client_processes.hpp"

namespace varlo::platform {
namespace {

// ProcessCommandLineInformation: the command line as a UNICODE_STRING followed by its characters.
constexpr auto kProcessCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);

bool sameName(const wchar_t* a, const std::wstring& b) {
  return ::CompareStringOrdinal(a, -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Windows 8.1 and later: one query, with PROCESS_QUERY_LIMITED_INFORMATION alone.
bool queryCommandLine(HANDLE process, std::wstring* commandLine) {
  std::vector<unsigned char> buffer(sizeof(UNICODE_STRING) + 1024);
  for (int attempt = 0; attempt < 4; ++attempt) {
    ULONG needed = 0;
    NTSTATUS status =
        ::NtQueryInformationProcess(process, kProcessCommandLineInformation, buffer.data(),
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

template <class T>
bool readMemory(HANDLE process, const void* address, T* value) {
  SIZE_T got = 0;
  return ::ReadProcessMemory(process, address, value, sizeof(T), &got) && got == sizeof(T);
}

// Where that query is missing (older systems, Wine): the process parameters that the process
// environment block points to.
bool readCommandLineFromPeb(HANDLE process, std::wstring* commandLine) {
  PROCESS_BASIC_INFORMATION basic{};
  ULONG needed = 0;
  if (!NT_SUCCESS(::NtQueryInformationProcess(process, ProcessBasicInformation, &basic,
                                              sizeof basic, &needed))) {
    return false;
  }
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!basic.PebBaseAddress || !readMemory(process, basic.PebBaseAddress, &peb) ||
      !readMemory(process, peb.ProcessParameters, &parameters)) {
    return false;
  }
  std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  SIZE_T got = 0;
  if (!::ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(),
                           text.size() * sizeof(wchar_t), &got) ||
      got != text.size() * sizeof(wchar_t)) {
    return false;
  }
  *commandLine = std::move(text);
  return true;
}

// The command line of process `id`, or nothing when it cannot be read.
bool readCommandLine(DWORD id, std::wstring* commandLine) {
  OwnedHandle limited(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
  if (limited.valid() && queryCommandLine(limited.get(), commandLine)) return true;
  OwnedHandle readable(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
  return readable.valid() && readCommandLineFromPeb(readable.get(), commandLine);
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
