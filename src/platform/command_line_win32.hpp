#pragma once

// Reading another process's command line on Windows. The system's query,
// NtQueryInformationProcess(ProcessCommandLineInformation), answers with
// PROCESS_QUERY_LIMITED_INFORMATION alone and reads no memory of the process. Only where that
// query class does not exist at all (before Windows 8.1, and on Wine) is the command line read
// out of the process environment block, which takes opening the process with PROCESS_VM_READ:
// a process that refuses the query (one run as administrator, say) is never opened for reading
// its memory.

#include "platform/wide_win32.hpp"  // windows.h, which must come first

#include <winternl.h>

#include <functional>
#include <string>

namespace varlo::platform {

// The three steps of the reading; tests stand in for them.
struct CommandLineAccess {
  // A handle to process `id` with `rights`, or null when the system refuses it.
  std::function<HANDLE(DWORD rights, DWORD id)> open;
  // The query of the command line through `process`; its NTSTATUS.
  std::function<NTSTATUS(HANDLE process, std::wstring* commandLine)> query;
  // The command line read out of the process environment block through `process`.
  std::function<bool(HANDLE process, std::wstring* commandLine)> readFromPeb;
};

// The system's own steps.
CommandLineAccess systemCommandLineAccess();

// The command line of process `id`, or false when it cannot be read.
bool readCommandLine(DWORD id, std::wstring* commandLine,
                     const CommandLineAccess& access = systemCommandLineAccess());

}  // namespace varlo::platform
