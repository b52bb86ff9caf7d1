// The client's lockfile and the Riot client's product settings, read as text, and the order in
// which the installation folders are searched, with the system stood in for.
#include "discovery/lockfile.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_client_system.hpp"

namespace varlo::discovery {
namespace {

using namespace std::string_literals;

TEST(LockfileTest, OnlyAWholeHttpsLineWithDigitsAndTokenCharactersIsUsed) {
  struct Case {
    const char* name;
    std::string text;
    bool used;
  };
  const std::vector<Case> cases = {
      {"the client's own", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:https", true},
      {"with a line end", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:https\r\n", true},
      {"a port with a letter", "LeagueClient:11616:5023x:Y_L2o7ZRXvBekSDA6c8PEg:https", false},
      {"an empty port", "LeagueClient:11616::Y_L2o7ZRXvBekSDA6c8PEg:https", false},
      {"a negative port", "LeagueClient:11616:-50236:Y_L2o7ZRXvBekSDA6c8PEg:https", false},
      {"a token with a dot", "LeagueClient:11616:50236:Y_L2o7ZR.XvBek:https", false},
      {"a token with a blank", "LeagueClient:11616:50236:Y_L2o7ZR XvBek:https", false},
      {"a token with a quote", "LeagueClient:11616:50236:Y_L2o7ZR\"XvBek:https", false},
      {"an empty token", "LeagueClient:11616:50236::https", false},
      {"plain http", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:http", false},
      {"protocol in capitals", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:HTTPS", false},
      {"four fields", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg", false},
      {"six fields", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:https:x", false},
      {"two lines", "LeagueClient:11616:50236:Y_L2o7ZRXvBekSDA6c8PEg:https\n\n", false},
      {"a pid with a letter", "LeagueClient:1161a:50236:Y_L2o7ZRXvBekSDA6c8PEg:https", false},
      {"a pid past 32 bits", "LeagueClient:4294967296:50236:Y_L2o7ZRXvBekSDA6c8PEg:https", false},
      {"a NUL byte in the port",
       "LeagueClient:11616:502\0"
       "36:Y_L2o7ZRXvBekSDA6c8PEg:https"s,
       false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto lockfile = parseLockfile(c.text);
    ASSERT_EQ(lockfile.has_value(), c.used);
    if (!c.used) continue;
    EXPECT_EQ(lockfile->pid, 11616u);
    EXPECT_EQ(lockfile->port, "50236");
    EXPECT_EQ(lockfile->password, "Y_L2o7ZRXvBekSDA6c8PEg");
  }
}

TEST(ProductSettingsTest, ReadsTheInstallPathInEachWayItIsWritten) {
  const std::string before =
      "auto_patching_enabled_by_player: false\n"
      "dependencies:\n"
      "    Direct X 9:\n"
      "        product_install_full_path: \"D:/Nested/Not/This\"\n"
      "locale_data:\n"
      "    default_locale: en_GB\n";
  const std::string after = "product_install_root: \"C:/\"\nshould_repair: false\n";
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"double-quoted",
       before + "product_install_full_path: \"C:/Riot Games/League of Legends\"\n" + after,
       "C:/Riot Games/League of Legends"},
      {"plain", before + "product_install_full_path: C:/Riot Games/League of Legends\n" + after,
       "C:/Riot Games/League of Legends"},
      {"plain with a comment", "product_install_full_path: D:/Games/LoL  # moved\n",
       "D:/Games/LoL"},
      {"single-quoted", "product_install_full_path: 'D:/It''s Games/LoL'\n", "D:/It's Games/LoL"},
      {"escapes in double quotes", "product_install_full_path: \"D:\\\\Games\\\\\\\"LoL\\\"\"",
       "D:\\Games\\\"LoL\""},
      {"byte-order mark, key first", "\xEF\xBB\xBFproduct_install_full_path: \"E:/LoL\"\n",
       "E:/LoL"},
      {"CRLF line ends",
       "a: 1\r\nproduct_install_full_path: \"C:/Riot Games/League of Legends\"\r\nb: 2\r\n",
       "C:/Riot Games/League of Legends"},
      {"plain, CRLF, last line without end", "a: 1\r\nproduct_install_full_path: F:/LoL \r\n",
       "F:/LoL"},
      {"key missing", before + after, std::nullopt},
      {"only nested", "x:\n  product_install_full_path: C:/LoL\n", std::nullopt},
      {"empty value", "product_install_full_path:\nx: C:/LoL\n", std::nullopt},
      {"empty quotes", "product_install_full_path: \"\"\n", std::nullopt},
      {"unclosed quote", "product_install_full_path: \"C:/LoL\n", std::nullopt},
      {"an unknown escape", "product_install_full_path: \"C:\\q\"\n", std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(productInstallPath(c.text), c.path);
  }
}

using FakeSystem = testing::FakeClientSystem;

const std::string kSettings =
    "C:\\ProgramData\\Riot Games\\Metadata\\league_of_legends.live\\league_of_legends.live."
    "product_settings.yaml";
const std::string kDefaultLockfile = "C:\\Riot Games\\League of Legends\\lockfile";

std::string lockfileLine(std::uint32_t pid, const std::string& port) {
  return "LeagueClient:" + std::to_string(pid) + ":" + port + ":tok_" + port + ":https";
}

TEST(LockfileSearchTest, LooksBesideTheRunningProgramThenWhereTheSettingsSayThenInTheDefault) {
  FakeSystem fake;
  fake.clients = {{40, ""}, {44, "D:\\Games\\LoL\\LeagueClientUx.exe"}};
  fake.files[kSettings] = "product_install_full_path: \"E:/Riot/LoL\"\n";
  fake.files["D:\\Games\\LoL\\lockfile"] = lockfileLine(7, "1001");
  fake.files["E:/Riot/LoL\\lockfile"] = lockfileLine(8, "1002");
  fake.files[kDefaultLockfile] = lockfileLine(9, "1003");
  fake.running = {{7, "LeagueClientUx.exe"}, {8, "LeagueClient.exe"}, {9, "LeagueClient.exe"}};

  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<std::string> port;
  };
  const std::vector<Step> steps = {
      {"beside the program", [] {}, "1001"},
      {"its lockfile stale: the settings' folder", [&] { fake.running.erase(7); }, "1002"},
      {"no settings: the default folder", [&] { fake.files.erase(kSettings); }, "1003"},
      {"all stale", [&] { fake.running.clear(); }, std::nullopt},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    auto search = searchLockfiles(fake.system());
    EXPECT_TRUE(search.clientRunning);
    ASSERT_EQ(search.lockfile.has_value(), step.port.has_value());
    if (!step.port) continue;
    EXPECT_EQ(search.lockfile->port, *step.port);
    EXPECT_EQ(search.lockfile->password, "tok_" + *step.port);
  }
  EXPECT_EQ(fake.read.back(), kDefaultLockfile);
}

TEST(LockfileSearchTest, ALockfileCountsOnlyWhileItsPidRunsTheClientsProgram) {
  // The program that the lockfile's pid runs (none: no process has that id), and whether the
  // lockfile is used.
  const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
      {"LeagueClient.exe", true},
      {"LeagueClientUx.exe", true},
      {"LEAGUECLIENT.EXE", true},
      {"svchost.exe", false},  // the id given out again, to another program
      {"LeagueClientUxRender.exe", false},
      {std::nullopt, false},
  };
  for (const auto& [program, used] : cases) {
    SCOPED_TRACE(program.value_or("no such process"));
    FakeSystem fake;
    fake.files[kDefaultLockfile] = lockfileLine(11616, "50236");
    if (program) fake.running[11616] = *program;
    fake.running[4] = "LeagueClient.exe";  // another pid running the client is no reason
    auto search = searchLockfiles(fake.system());
    ASSERT_EQ(search.lockfile.has_value(), used);
    if (used) {
      EXPECT_EQ(search.lockfile->port, "50236");
    }
  }
}

TEST(LockfileSearchTest, WithoutAClientProcessTheSettingsAndDefaultFoldersAreStillSearched) {
  for (bool listingFails : {false, true}) {
    SCOPED_TRACE(listingFails ? "no snapshot" : "no client process");
    FakeSystem fake;
    fake.listingFails = listingFails;
    fake.files[kSettings] = "\xEF\xBB\xBFproduct_install_full_path: C:/LoL/\r\n";
    fake.files["C:/LoL/lockfile"] = "LeagueClient:12:3456:abc:https";
    fake.running = {{12, "LeagueClient.exe"}};
    auto search = searchLockfiles(fake.system());
    EXPECT_FALSE(search.clientRunning);
    ASSERT_TRUE(search.lockfile.has_value());
    EXPECT_EQ(search.lockfile->port, "3456");

    fake.files["C:/LoL/lockfile"] = "LeagueClient:12:3456:abc:http";
    fake.files[kDefaultLockfile] = "garbage";
    fake.programData.clear();
    fake.read.clear();
    search = searchLockfiles(fake.system());
    EXPECT_FALSE(search.lockfile.has_value());
    EXPECT_EQ(fake.read, std::vector<std::string>{kDefaultLockfile});
  }
}

}  // namespace
}  // namespace varlo::discovery
