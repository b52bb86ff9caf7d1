// Discovery on Windows, with stand-ins for wmic and for the game client's process.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/text.hpp"
#include "support/scratch.hpp"
#include "varlo.hpp"

namespace varlo {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

const opsys::OpSys kWindows{opsys::windows, "windows"};

// Converts real UTF-8, so that "ö" becomes the one unit 0x00F6, written as F6 00.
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

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

class WindowsDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override { clientErrorDisplayed = false; }

  // The listing and the exit status lie in files beside the copied program, so a test can call
  // this again to change what wmic shows.
  void installWmic(const std::string& listing, int status) {
    bin.copyTestChild("wmic");
    bin.write("listing", listing);
    bin.write("status", std::to_string(status));
  }

  // Declared before path, which is built from its name. Only this folder is searched, so a real
  // wmic is not found.
  ScratchFolder bin;
  ScopedEnv path{"PATH", testing::utf8(bin.path())};
};

TEST_F(WindowsDiscoveryTest, ReadsWmicListingsInUtf16AndAnsi) {
  const std::string listing =
      "CommandLine  \r\r\n\"C:/Riot Games/Jöran/LeagueClientUx.exe\" "
      "\"--remoting-auth-token=Ab_9-z\" \"--app-port=51234\"  \r\r\n\r\r\n";
  // The listing comes as UTF-16 with a mark, without one, and as the bytes of the source. The two
  // options are ASCII, so they read the same in each form.
  for (const auto& bytes : {utf16le(listing, true), utf16le(listing, false), listing}) {
    installWmic(bytes, 0);
    auto info = getClientInfo(kWindows);
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->port, "51234");
    EXPECT_EQ(info->authToken, "Ab_9-z");
  }
}

TEST_F(WindowsDiscoveryTest, FailingWmicFallsBackToTheRunningProcesses) {
  installWmic("", 44210);  // what a disabled wmic may look like
  // The first option is a decoy: "--riotclient-app-port=1" ends like the wanted option, but does
  // not contain "--app-port=". The port has to be 40417, not 1.
  FakeClient client(bin,
                    "--riotclient-app-port=1 \"--remoting-auth-token=Real_Tok-1\" "
                    "\"--app-port=40417\"");
  ASSERT_TRUE(client.started());
  Result<ClientInfo> info = ClientInfo{};
  // Starts with an empty port so that the loop is entered, and gives the child about one second,
  // 50 times 20 ms. Testing info first ends the loop on an error and keeps the port from being
  // read then.
  for (int tries = 0; tries < 50 && info && info->port.empty(); ++tries) {
    ::Sleep(20);  // the child may not be listed at once
    ::testing::internal::CaptureStdout();
    info = getClientInfo(kWindows);
    ::testing::internal::GetCapturedStdout();
  }
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "40417");
  EXPECT_EQ(info->authToken, "Real_Tok-1");
}

// No wmic is installed here, yet the lookup succeeds: the fallback can read the processes on
// Windows and finds no client among them.
TEST_F(WindowsDiscoveryTest, MissingWmicAndNoClientAsksForTheClient) {
  ::testing::internal::CaptureStdout();
  auto info = getClientInfo(kWindows);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Please open the League of Legends client\n");
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "");
}

TEST_F(WindowsDiscoveryTest, WmicInTheWorkingFolderIsNeverRun) {
  ScratchFolder cwd;
  cwd.copyTestChild("wmic");
  // A started copy would bring in the token "planted". Windows may look for a bare program name in
  // the working folder too, so the lookup must not rely on that search.
  cwd.write("listing", "--app-port=1 --remoting-auth-token=planted");
  testing::ScopedWorkingFolder inside(cwd.path());
  ::testing::internal::CaptureStdout();
  auto info = getClientInfo(kWindows);
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->authToken, "");
}

}  // namespace
}  // namespace varlo
