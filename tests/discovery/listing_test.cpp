// Process listings: wmic's output decoded, and hostile listings through discovery (huge lines, NUL
// bytes, and many processes are read in one pass, and only the options' own characters are taken).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "discovery/discovery.hpp"
#include "discovery/listing.hpp"
#include "support/scratch.hpp"

namespace varlo::discovery {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

using namespace std::string_literals;

TEST(HostileListingTest, DiscoveryReadsOnlyTheOptionsWhateverSurroundsThem) {
  const std::string client = "LeagueClientUx --app-port=51234 --remoting-auth-token=Ab_9-z\n";
  std::string manyProcesses;
  for (int i = 0; i < 20000; ++i) {
    manyProcesses +=
        "/usr/bin/LeagueClientUxHelper --type=renderer --app-pid=" + std::to_string(i) +
        " --remoting-auth-token\n";
  }
  struct Case {
    const char* name;
    std::string listing;
    std::string port, token;
  };
  const std::vector<Case> cases = {
      {"a 16 MB line before the client", std::string(16u << 20, 'x').append(" ").append(client),
       "51234", "Ab_9-z"},
      {"NUL bytes around and inside the options",
       "\0\0LeagueClientUx\0--app-port=51234\0--remoting-auth-token=Ab_9-z\0--x\n"s, "51234",
       "Ab_9-z"},
      {"NUL byte cutting an option's name", "--app-\0port=1 --remoting-auth-token=t\n"s, "", ""},
      {"twenty thousand processes, the client last", manyProcesses + client, "51234", "Ab_9-z"},
      {"a port of a million digits",
       "--app-port=" + std::string(1u << 20, '7') + " --remoting-auth-token=t\n",
       std::string(1u << 20, '7'), "t"},
  };

  ScratchFolder bin;
  bin.writeScript("wmic", "/bin/cat '" + (bin.path() / "listing").string() + "'\n");
  ScopedEnv path("PATH", bin.path().string());
  const opsys::OpSys windows{opsys::windows, "windows"};
  for (const auto& c : cases) {
    bin.write("listing", c.listing);
    ::testing::internal::CaptureStdout();
    auto started = std::chrono::steady_clock::now();
    ClientNotice notice;
    auto info = getClientInfo(windows, notice);
    auto took = std::chrono::steady_clock::now() - started;
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(info) << c.name << ": " << info.error().text();
    EXPECT_EQ(info->port, c.port) << c.name;
    EXPECT_EQ(info->authToken, c.token) << c.name;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
  }
}

TEST(ListingAsUtf8Test, DecodesUtf16AndLeavesOtherOutputAlone) {
  auto utf16 = [](std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text)
      bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return bytes;
  };
  const std::u16string line =
      u"CommandLine\r\r\n\"C:/Jöran/LeagueClientUx.exe\" --app-port=5\r\r\n";
  const std::string utf8 = "CommandLine\r\r\n\"C:/Jöran/LeagueClientUx.exe\" --app-port=5\r\r\n";
  EXPECT_EQ(listingAsUtf8("\xFF\xFE" + utf16(line)), utf8);
  EXPECT_EQ(listingAsUtf8(utf16(line)), utf8);
  EXPECT_EQ(listingAsUtf8("\xFF\xFE" + utf16(u"a") + "b"), "a\uFFFD");  // a byte left over
  EXPECT_EQ(listingAsUtf8("\xFF\xFE"), "");
  for (const auto& unchanged :
       {std::string(), std::string("x"), utf8, std::string("No Instance(s) Available.\r\n"),
        std::string("x\0y", 3) + "aaaa --app-port=9", std::string("\0\0a\0", 4)}) {
    EXPECT_EQ(listingAsUtf8(unchanged), unchanged);
  }
}

}  // namespace
}  // namespace varlo::discovery
