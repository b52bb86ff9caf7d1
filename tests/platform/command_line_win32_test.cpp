// Reading another process's command line, with the system's steps stood in for: the memory of a
// process is read only where the system's query class does not exist.
#include "platform/command_line_win32.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::platform {
namespace {

constexpr NTSTATUS kSuccess = 0;
constexpr NTSTATUS kAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kNotImplemented = static_cast<NTSTATUS>(0xC0000002);
constexpr NTSTATUS kInvalidInfoClass = static_cast<NTSTATUS>(0xC0000003);
constexpr NTSTATUS kNotSupported = static_cast<NTSTATUS>(0xC00000BB);
constexpr DWORD kLimited = PROCESS_QUERY_LIMITED_INFORMATION;
constexpr DWORD kMemory = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// Records the rights asked for and the memory reads; hands out real handles (of events) that the
// reading may close.
struct FakeAccess {
  NTSTATUS queryStatus = kSuccess;
  bool limitedRefused = false;
  std::vector<DWORD> opened;
  int pebReads = 0;

  CommandLineAccess access() {
    return {[this](DWORD rights, DWORD id) -> HANDLE {
              EXPECT_EQ(id, 4242u);
              opened.push_back(rights);
              if (rights == kLimited && limitedRefused) return nullptr;
              return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            },
            [this](HANDLE, std::wstring* commandLine) {
              if (queryStatus == kSuccess) *commandLine = L"from the query";
              return queryStatus;
            },
            [this](HANDLE, std::wstring* commandLine) {
              ++pebReads;
              *commandLine = L"from the block";
              return true;
            }};
  }
};

TEST(CommandLineTest, ReadsMemoryOnlyWhereTheQueryClassDoesNotExist) {
  struct Case {
    const char* name;
    NTSTATUS status;
    bool limitedRefused;
    std::vector<DWORD> opened;
    const wchar_t* commandLine;  // null: none read
  };
  const std::vector<Case> cases = {
      {"the query answers", kSuccess, false, {kLimited}, L"from the query"},
      {"access denied", kAccessDenied, false, {kLimited}, nullptr},
      {"another failure", kNotSupported, false, {kLimited}, nullptr},
      {"the process refuses even the query", kSuccess, true, {kLimited}, nullptr},
      {"no such query class", kInvalidInfoClass, false, {kLimited, kMemory}, L"from the block"},
      {"the query not implemented", kNotImplemented, false, {kLimited, kMemory}, L"from the block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAccess fake;
    fake.queryStatus = c.status;
    fake.limitedRefused = c.limitedRefused;
    std::wstring commandLine;
    const bool read = readCommandLine(4242, &commandLine, fake.access());
    EXPECT_EQ(read, c.commandLine != nullptr);
    if (c.commandLine) {
      EXPECT_EQ(commandLine, c.commandLine);
    }
    EXPECT_EQ(fake.opened, c.opened);
    EXPECT_EQ(fake.pebReads, c.opened.size() > 1 ? 1 : 0);
  }
}

}  // namespace
}  // namespace varlo::platform
