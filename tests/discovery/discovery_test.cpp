#include "discovery/discovery.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "status/title.hpp"
#include "support/fake_client_system.hpp"
#include "support/scratch.hpp"

namespace varlo::discovery {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

const opsys::OpSys kWindows{opsys::windows, "windows"};
const opsys::OpSys kMac{opsys::mac, "mac"};

// A PATH holding only a stand-in listing program that prints the file "listing" of its folder.
class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin.writeScript("wmic", "/bin/cat '" + (bin.path() / "listing").string() + "'\n");
    setListing("");
  }

  void setListing(const std::string& listing) { bin.write("listing", listing); }

  Result<ClientInfo> attempt(const opsys::OpSys& kind, std::string* printed) {
    ::testing::internal::CaptureStdout();
    auto info = getClientInfo(kind, notice);
    *printed = ::testing::internal::GetCapturedStdout();
    return info;
  }

  ScratchFolder bin;
  ScopedEnv path{"PATH", bin.path().string()};
  ClientNotice notice;
};

// ASCII text as UTF-16LE bytes, as wmic may write it.
std::string utf16le(std::string_view ascii) {
  std::string bytes;
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

constexpr char kPleaseOpen[] = "Please open the League of Legends client\n";

TEST_F(DiscoveryTest, ReadsPortAndTokenFromListings) {
  struct Case {
    const char* name;
    std::string listing;
    std::string port, token, printed;
  };
  const std::vector<Case> cases = {
      {"no client", "\r\r\n", "", "", kPleaseOpen},
      {"windows listing in UTF-16", "\xFF\xFE" + utf16le("--app-port=5 --remoting-auth-token=t"),
       "5", "t", ""},
      {"windows listing",
       "CommandLine\r\r\n\"C:/Riot Games/LeagueClientUx.exe\" \"--remoting-auth-token=Ab_9-z\" "
       "\"--app-port=51234\" \"--x=1\"\r\r\n",
       "51234", "Ab_9-z", ""},
      {"port without token", "LeagueClientUx --app-port=51234\n", "", "", ""},
      {"token without port", "LeagueClientUx --remoting-auth-token=abc\n", "", "", kPleaseOpen},
      {"non-digit after port option", "--app-port=x1 --remoting-auth-token=abc\n", "", "abc", ""},
      {"token cut by a quote", "--app-port=1\" --remoting-auth-token=ab\"cd", "1", "ab", ""},
      {"token cut by a blank", "--app-port=1 --remoting-auth-token=ab cd", "1", "ab", ""},
      {"token cut by a line end", "--app-port=1 --remoting-auth-token=ab\r\ncd", "1", "ab", ""},
      {"token cut by a dot", "--app-port=1 --remoting-auth-token=a.b", "1", "a", ""},
      {"token option followed by a non-token character", "--app-port=7 --remoting-auth-token=!",
       "7", "", ""},
      {"two clients: each value from its own first match",
       "a --remoting-auth-token=first\nb --app-port=222 --remoting-auth-token=second\n"
       "c --app-port=333\n",
       "222", "first", ""},
      {"NUL bytes and a long line",
       std::string("x\0y", 3) + std::string(100000, 'a') + " --app-port=9 --remoting-auth-token=t" +
           std::string("\0", 1),
       "9", "t", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notice = {};
    setListing(c.listing);
    std::string printed;
    auto info = attempt(kWindows, &printed);
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->port, c.port);
    EXPECT_EQ(info->authToken, c.token);
    EXPECT_EQ(printed, c.printed);
  }
}

TEST_F(DiscoveryTest, ListingFailuresNameTheOsKind) {
  bin.writeScript("wmic", "exit 3\n");
  bin.writeScript("bash", "exit 4\n");
  std::string printed;
  auto windows = attempt(kWindows, &printed);
  ASSERT_FALSE(windows.ok());
  // Here the fallback to reading the processes directly has nothing to offer either.
  EXPECT_EQ(windows.error().text(),
            "Unable to get current windows processes: exit status 3; reading the command lines "
            "of processes is not available on this system");
  auto mac = attempt(kMac, &printed);
  ASSERT_FALSE(mac.ok());
  EXPECT_EQ(mac.error().text(), "Unable to get current mac processes: exit status 4");
  auto linux = attempt(opsys::OpSys(opsys::linux, "linux"), &printed);
  ASSERT_FALSE(linux.ok());
  EXPECT_EQ(linux.error().text(), "Unable to get current linux processes: exit status 4");
  EXPECT_EQ(printed, "");
}

TEST_F(DiscoveryTest, MissingListingProgramFailsTheWaitAtOnce) {
  std::filesystem::remove(bin.path() / "wmic");
  int sleeps = 0;
  auto info = waitForPortAndToken(kWindows, notice, [&](std::chrono::seconds) { ++sleeps; });
  ASSERT_FALSE(info.ok());
  EXPECT_TRUE(info.error().text().starts_with("Unable to get current windows processes: "))
      << info.error().text();
  EXPECT_EQ(sleeps, 0);
}

TEST_F(DiscoveryTest, UnrecognizedKindRunsNothing) {
  bin.writeScript("wmic", "/bin/touch '" + (bin.path() / "ran").string() + "'\n");
  bin.writeScript("bash", "/bin/touch '" + (bin.path() / "ran").string() + "'\n");
  std::string printed;
  auto info = attempt(opsys::OpSys(opsys::none, "none"), &printed);
  ASSERT_FALSE(info.ok());
  EXPECT_EQ(info.error().text(), "Unrecognized GOOS: none");
  EXPECT_FALSE(std::filesystem::exists(bin.path() / "ran"));
}

TEST_F(DiscoveryTest, ListingProgramInTheWorkingFolderIsNeverRun) {
  ScratchFolder cwd;
  cwd.writeScript("wmic", "echo --app-port=1 --remoting-auth-token=planted\n");
  testing::ScopedWorkingFolder inside(cwd.path());
  std::filesystem::remove(bin.path() / "wmic");
  ScopedEnv relativePath("PATH", "::.:" + bin.path().string() + ":bin");
  std::string printed;
  auto info = attempt(kWindows, &printed);
  ASSERT_FALSE(info.ok());
  EXPECT_TRUE(info.error().text().starts_with("Unable to get current windows processes: "));
}

TEST_F(DiscoveryTest, WaitsEvery15SecondsAndTellsThePlayerOncePerAbsence) {
  // Attempts 1-3 find nothing, 4 finds the client; then it goes missing again (5-6).
  std::vector<std::string> listings = {"", "", "", "--app-port=1 --remoting-auth-token=t", "", ""};
  std::size_t next = 0;
  std::vector<std::chrono::seconds> waits;
  std::vector<std::string> titles;
  auto sleeper = [&](std::chrono::seconds s) {
    waits.push_back(s);
    titles.push_back(status::Shown());
    setListing(listings.at(++next));
  };
  status::Show(status::kReady);  // as in the turn before
  setListing(listings[0]);
  ::testing::internal::CaptureStdout();
  auto first = waitForPortAndToken(kWindows, notice, sleeper);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kPleaseOpen);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->port, "1");
  EXPECT_EQ(waits, std::vector<std::chrono::seconds>(3, std::chrono::seconds(15)));
  // The window's title tells that Varlo waits for the client.
  EXPECT_EQ(titles, std::vector<std::string>(3, std::string(status::kWaitingForClient)));
  EXPECT_EQ(notice.said(), ClientNotice::Said::nothing);

  setListing(listings[++next]);
  ::testing::internal::CaptureStdout();
  std::string printed;
  for (int i = 0; i < 2; ++i) (void)getClientInfo(kWindows, notice);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kPleaseOpen);
}

TEST_F(DiscoveryTest, PortOptionWithoutTokenClearsTheFlag) {
  std::string printed;
  (void)attempt(kWindows, &printed);
  EXPECT_EQ(notice.said(), ClientNotice::Said::pleaseOpen);
  setListing("--app-port=5");
  (void)attempt(kWindows, &printed);
  EXPECT_EQ(notice.said(), ClientNotice::Said::nothing);
  EXPECT_EQ(printed, "");
}

// A client run as administrator: wmic lists it, but with an empty command line.
class ElevatedClientDiscoveryTest : public DiscoveryTest {
 protected:
  void SetUp() override {
    DiscoveryTest::SetUp();
    setListing("CommandLine  \r\r\n\r\r\n");
  }

  Result<ClientInfo> attempt(std::string* printed) {
    ::testing::internal::CaptureStdout();
    auto info = getClientInfo(kWindows, notice, fake.system());
    *printed = ::testing::internal::GetCapturedStdout();
    return info;
  }

  void clientRuns(bool running) {
    fake.clients.clear();
    if (running) fake.clients.push_back({4242, "C:\\Riot Games\\LoL\\LeagueClientUx.exe"});
  }

  testing::FakeClientSystem fake;
};

constexpr char kCannotRead[] =
    "The League of Legends client is running, but Varlo cannot read its port and token. If the "
    "client runs as administrator, start Varlo as administrator too.\n";

TEST_F(ElevatedClientDiscoveryTest, EachMessageIsWrittenOnceForEachChangeOfWhatIsFound) {
  const std::string lockfile = "C:\\Riot Games\\LoL\\lockfile";
  struct Attempt {
    const char* name;
    bool running;
    bool lockfile;
    std::string printed;
    std::string port;
  };
  const std::vector<Attempt> attempts = {
      {"running, no lockfile", true, false, kCannotRead, ""},
      {"still so", true, false, "", ""},
      {"closed", false, false, kPleaseOpen, ""},
      {"still closed", false, false, "", ""},
      {"running again", true, false, kCannotRead, ""},
      {"its lockfile appears", true, true, "", "50236"},
      {"unreadable once more", true, false, kCannotRead, ""},
  };
  fake.running = {{11616, "LeagueClient.exe"}};
  for (const auto& a : attempts) {
    SCOPED_TRACE(a.name);
    clientRuns(a.running);
    fake.files.erase(lockfile);
    if (a.lockfile) fake.files[lockfile] = "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:https";
    std::string printed;
    auto info = attempt(&printed);
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(printed, a.printed);
    EXPECT_EQ(info->port, a.port);
    EXPECT_EQ(info->authToken, a.port.empty() ? "" : "Y_L2o7ZRXvBekSDA6c8PEg");
  }
}

TEST_F(ElevatedClientDiscoveryTest, TheTitleSaysTheClientCannotBeReadWhileTheMessageStands) {
  const std::string lockfile = "C:\\Riot Games\\LoL\\lockfile";
  // What each attempt of one wait meets: whether the client runs, and whether its lockfile is
  // there.
  const std::vector<std::pair<bool, bool>> steps = {
      {true, false}, {true, false}, {false, false}, {true, false}, {true, true}};
  std::size_t next = 0;
  const auto meet = [&](std::pair<bool, bool> step) {
    clientRuns(step.first);
    fake.files.erase(lockfile);
    if (step.second) fake.files[lockfile] = "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:https";
  };
  std::vector<std::string> titles;
  auto sleeper = [&](std::chrono::seconds) {
    titles.push_back(status::Shown());
    meet(steps.at(++next));
  };
  fake.running = {{11616, "LeagueClient.exe"}};
  meet(steps[0]);
  status::Show(status::kReady);  // as in the turn before
  ::testing::internal::CaptureStdout();
  auto info = waitForPortAndToken(kWindows, notice, sleeper, fake.system());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            std::string(kCannotRead) + kPleaseOpen + kCannotRead);
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "50236");
  const std::string cannotRead = "cannot read the League of Legends client";
  const std::string waiting(status::kWaitingForClient);
  EXPECT_EQ(titles, (std::vector<std::string>{cannotRead, cannotRead, waiting, cannotRead}));
}

TEST_F(ElevatedClientDiscoveryTest, TheListingsOptionsComeFirstAndOnlyWindowsReadsLockfiles) {
  clientRuns(true);
  fake.running = {{7, "LeagueClient.exe"}};
  fake.files["C:\\Riot Games\\LoL\\lockfile"] = "LeagueClient:7:1111:fromLockfile:https";
  std::string printed;
  setListing("\"LeagueClientUx.exe\" --app-port=2222 --remoting-auth-token=fromOptions\r\r\n");
  auto info = attempt(&printed);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->port, "2222");
  EXPECT_TRUE(fake.read.empty());

  bin.writeScript("bash", "/bin/cat '" + (bin.path() / "listing").string() + "'\n");
  setListing("LeagueClientUx\n");
  ::testing::internal::CaptureStdout();
  info = getClientInfo(kMac, notice, fake.system());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kPleaseOpen);
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->port, "");
  EXPECT_TRUE(fake.read.empty());
}

// The linux build's own listing finds a real process named LeagueClientUx.
TEST(DiscoveryRealProcess, FindsRunningClientThroughPs) {
  ClientNotice notice;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl("/bin/bash", "LeagueClientUx", "-c", "while :; do sleep 1; done", "--app-port=40417",
            "--remoting-auth-token=real_Token-1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Result<ClientInfo> info = ClientInfo{};
  for (int tries = 0; tries < 50; ++tries) {
    info = getClientInfo(opsys::OpSys(opsys::linux, "linux"), notice);
    if (!info || !info->port.empty()) break;
    ::usleep(20000);  // the child may not have reached exec yet
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(info.ok()) << info.error().text();
  EXPECT_EQ(info->port, "40417");
  EXPECT_EQ(info->authToken, "real_Token-1");
}

}  // namespace
}  // namespace varlo::discovery
