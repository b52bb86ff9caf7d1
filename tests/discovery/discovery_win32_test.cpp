// Discovery on Windows, with stand-ins for wmic and for the game client's process.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "discovery/discovery.hpp"
#include "platform/client_processes.hpp"
#include "platform/text.hpp"
#include "support/scratch.hpp"

namespace varlo::discovery {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

const opsys::OpSys kWindows{opsys::windows, "windows"};

std::string utf16le(const std::string& utf8, bool byteOrderMark) {
  std::string bytes = byteOrderMark ? "\xFF\xFE" : "";
  for (char16_t unit : platform::utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A process named LeagueClientUx.exe, started with the client's two options.
class FakeClient {
 public:
  FakeClient(const ScratchFolder& folder, const std::string& options) {
    const std::wstring program = folder.copyTestChild("LeagueClientUx").wstring();
    std::wstring commandLine = L"\"" + program + L"\" " + testing::fromUtf8(options).wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process_);
  }
  ~FakeClient() {
    if (!started_) return;
    ::TerminateProcess(process_.hProcess, 0);
    ::WaitForSingleObject(process_.hProcess, 5000);
    ::CloseHandle(process_.hProcess);
    ::CloseHandle(process_.hThread);
  }
  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }
  void stop() {
    ::TerminateProcess(process_.hProcess, 0);
    ::WaitForSingleObject(process_.hProcess, 5000);
  }

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

class WindowsDiscoveryTest : public ::testing::Test {
 protected:
  void installWmic(const std::string& listing, int status) {
    bin.copyTestChild("wmic");
    bin.write("listing", listing);
    bin.write("status", std::to_string(status));
  }

  ScratchFolder bin;
  ScopedEnv path{"PATH", testing::utf8(bin.path())};
  ClientNotice notice;
};

TEST_F(WindowsDiscoveryTest, ReadsWmicListingsInUtf16AndAnsi) {
  const std::string listing =
      "CommandLine  \r\r\n\"C:/Riot Games/Jöran/LeagueClientUx.exe\" "
      "\"--remoting-auth-token=Ab_9-z\" \"--app-port=51234\"  \r\r\n\r\r\n";
  for (const auto& bytes : {utf16le(listing, true), utf16le(listing, false), listing}) {
    installWmic(bytes, 0);
    auto info = getClientInfo(kWindows, notice);
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->port, "51234");
    EXPECT_EQ(info->authToken, "Ab_9-z");
  }
}

TEST_F(WindowsDiscoveryTest, FailingWmicFallsBackToTheRunningProcesses) {
  installWmic("", 44210);  // what a disabled wmic may look like
  FakeClient client(bin,
                    "--riotclient-app-port=1 \"--remoting-auth-token=Real_Tok-1\" "
                    "\"--app-port=40417\"");
  ASSERT_TRUE(client.started());
  Result<ClientInfo> info = ClientInfo{};
  for (int tries = 0; tries < 50 && info && info->port.empty(); ++tries) {
    ::Sleep(20);  // the child may not be listed at once
    ::testing::internal::CaptureStdout();
    info = getClientInfo(kWindows, notice);
    ::testing::internal::GetCapturedStdout();
  }
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "40417");
  EXPECT_EQ(info->authToken, "Real_Tok-1");
}

// A client run as administrator: its command line cannot be read, but its program's path can.
TEST_F(WindowsDiscoveryTest, AClientWithoutOptionsIsFoundThroughTheLockfileBesideItsProgram) {
  installWmic("CommandLine  \r\r\n\r\r\n", 0);  // what wmic shows of such a client
  FakeClient client(bin, "--no-rads");
  ASSERT_TRUE(client.started());
  std::vector<platform::ProcessImage> images;
  for (int tries = 0; tries < 50 && images.empty(); ++tries) {
    ::Sleep(20);  // the child may not be listed at once
    auto listed = platform::listProcessImages("leagueclientux.EXE");
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    images = *listed;
  }
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].id, client.id());
  EXPECT_TRUE(std::filesystem::equivalent(testing::fromUtf8(images[0].path),
                                          bin.path() / "LeagueClientUx.exe"))
      << images[0].path;
  const auto programOf = [](DWORD id) {
    auto name = platform::runningProgramName(id);
    EXPECT_TRUE(name.ok()) << name.error().text();
    return name ? *name : "(failed)";
  };
  EXPECT_EQ(programOf(client.id()), "LeagueClientUx.exe");
  EXPECT_EQ(programOf(::GetCurrentProcessId()), "varlo_tests.exe");
  EXPECT_EQ(programOf(4000000000u), "");

  const auto attempt = [&](std::string* printed) {
    ::testing::internal::CaptureStdout();
    auto info = getClientInfo(kWindows, notice);
    *printed = ::testing::internal::GetCapturedStdout();
    return info;
  };
  std::string printed;
  auto info = attempt(&printed);
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "");
  EXPECT_EQ(printed,
            "The League of Legends client is running, but Varlo cannot read its port and token. "
            "If the client runs as administrator, start Varlo as administrator too.\n");

  // A lockfile whose pid runs another program (the id given out again after a restart).
  bin.write("lockfile",
            "LeagueClient:" + std::to_string(::GetCurrentProcessId()) + ":50236:Tok_en-1:https");
  info = attempt(&printed);
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "");
  EXPECT_EQ(printed, "");

  bin.write("lockfile", "LeagueClient:" + std::to_string(client.id()) + ":50236:Tok_en-1:https");
  info = attempt(&printed);
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "50236");
  EXPECT_EQ(info->authToken, "Tok_en-1");
  EXPECT_EQ(printed, "");

  client.stop();  // the lockfile stays behind, and names no running process
  EXPECT_EQ(programOf(client.id()), "");
  info = attempt(&printed);
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "");
  EXPECT_EQ(printed, "Please open the League of Legends client\n");
}

TEST_F(WindowsDiscoveryTest, MissingWmicAndNoClientAsksForTheClient) {
  ::testing::internal::CaptureStdout();
  auto info = getClientInfo(kWindows, notice);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Please open the League of Legends client\n");
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "");
}

TEST_F(WindowsDiscoveryTest, WmicInTheWorkingFolderIsNeverRun) {
  ScratchFolder cwd;
  cwd.copyTestChild("wmic");
  cwd.write("listing", "--app-port=1 --remoting-auth-token=planted");
  testing::ScopedWorkingFolder inside(cwd.path());
  ::testing::internal::CaptureStdout();
  auto info = getClientInfo(kWindows, notice);
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->authToken, "");
}

}  // namespace
}  // namespace varlo::discovery
