#include "platform/command_line_win32.hpp"

#include <utility>
#include <vector>

namespace varlo::platform {
namespace {

// ProcessCommandLineInformation: the command line as a UNICODE_STRING followed by its characters.
constexpr auto kProcessCommandLineInformation = static_cast<PROCESSINFOCLASS>(60);
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023);

// Windows 8.1 and later: one query, with PROCESS_QUERY_LIMITED_INFORMATION alone.
NTSTATUS queryCommandLine(HANDLE process, std::wstring* commandLine) {
  std::vector<unsigned char> buffer(sizeof(UNICODE_STRING) + 1024);
  NTSTATUS status = kBufferTooSmall;
  for (int attempt = 0; attempt < 4; ++attempt) {
    ULONG needed = 0;
    status = ::NtQueryInformationProcess(process, kProcessCommandLineInformation, buffer.data(),
                                         static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch || status == kBufferTooSmall) {
      buffer.resize(needed > buffer.size() ? needed : buffer.size() * 2);
      continue;
    }
    if (!NT_SUCCESS(status)) return status;
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    commandLine->assign(text->Buffer, text->Length / sizeof(wchar_t));
    return status;
  }
  return status;
}

template <class T>
bool readMemory(HANDLE process, const void* address, T* value) {
  SIZE_T got = 0;
  return ::ReadProcessMemory(process, address, value, sizeof(T), &got) && got == sizeof(T);
}

// Where that query is missing: the process parameters that the process environment block points
// to.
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

}  // namespace

CommandLineAccess systemCommandLineAccess() {
  return {[](DWORD rights, DWORD id) { return ::OpenProcess(rights, FALSE, id); }, queryCommandLine,
          readCommandLineFromPeb};
}

bool readCommandLine(DWORD id, std::wstring* commandLine, const CommandLineAccess& access) {
  OwnedHandle limited(access.open(PROCESS_QUERY_LIMITED_INFORMATION, id));
  if (!limited.valid()) return false;
  const NTSTATUS status = access.query(limited.get(), commandLine);
  if (NT_SUCCESS(status)) return true;
  // Any other failure (access denied, above all) leaves the process unread: discovery goes on to
  // the client's lockfile.
  if (status != kInvalidInfoClass && status != kNotImplemented) return false;
  OwnedHandle readable(access.open(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, id));
  return readable.valid() && access.readFromPeb(readable.get(), commandLine);
}

}  // namespace varlo::platform
