// The static data of a turn's start: the champion table kept from turn to turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "static_data_simulator.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch.hpp"
#include "varlo.hpp"

namespace varlo {
namespace {

using datadragon::DataDragonClient;
using testing::ScopedEnv;
using testing::ScratchFolder;

constexpr char kVersionsPath[] = "/api/versions.json";
constexpr char kOldListPath[] = "/cdn/15.12.1/data/en_US/champion.json";
constexpr char kNewListPath[] = "/cdn/15.13.1/data/en_US/champion.json";
constexpr char kKeeping[] = "Static data unavailable; keeping the champion list of version ";
// sizeof counts the literal's closing NUL, so 1 is taken off: the log's time stamp and its blank
// take up 20 characters. The test cuts them away, as the time differs from run to run.
constexpr std::size_t kLogPrefix = sizeof "2025/06/14 18:03:22 " - 1;

// A static-data service with two releases: 15.12.1 with the real champion list, 15.13.1 with a
// list of one champion. Each test chooses which of them the version list names first.
class StaticDataTurnTest : public ::testing::Test {
 protected:
  // Runs from the initializer of server, when the members declared after it do not exist yet, so
  // it works on its argument alone. The files are in place before the simulator gets the folder.
  static sim::StaticDataSimulator::Options served(const ScratchFolder& folder) {
    std::filesystem::create_directories(folder.path() / "api");
    std::filesystem::create_directories(folder.path() / "cdn/15.12.1/data/en_US");
    std::filesystem::create_directories(folder.path() / "cdn/15.13.1/data/en_US");
    folder.write("api/versions.json", R"(["15.12.1","15.11.1"])");
    // The constants start with a slash, as request paths do; substr(1) drops it, which leaves a
    // path relative to the folder.
    folder.write(std::string(kOldListPath).substr(1),
                 testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
    folder.write(std::string(kNewListPath).substr(1),
                 R"({"type":"champion","data":{"Yone":{"key":"777","name":"Yone"}}})");
    return {folder.path()};
  }

  // How many champion lists the service was asked for.
  std::size_t listRequests() const {
    std::size_t count = 0;
    // A true comparison adds 1. The suffix fits the lists of both releases, but not versions.json.
    for (const auto& request : server.requests()) count += request.path.ends_with("champion.json");
    return count;
  }

  void reply(const std::string& path, std::optional<sim::RawReply> reply) {
    server.setRawReply(path, std::move(reply));
  }

  // The order of these members matters, as they are built from top to bottom: the server needs the
  // folder, and trust writes a certificate taken from the server.
  ScratchFolder folder;
  sim::StaticDataSimulator server{served(folder)};
  ScopedEnv trust{"SSL_CERT_FILE", folder.write("authority.pem", server.authorityPem()).string()};
  testing::DeadPort dead;
  datadragon::StaticData kept;
};

// The rows are successive turns that share one kept table, so each expectation rests on the rows
// before it. For example, "new version" still has a list to read because the five failed attempts
// before it left the table of 15.12.1 in place.
TEST_F(StaticDataTurnTest, LaterTurnsReadTheChampionListOnlyForANewVersionAndKeepTheLastTable) {
  struct Turn {
    const char* what;
    std::optional<sim::RawReply> versions;  // nullopt: the service cannot be reached
    std::optional<sim::RawReply> newList;   // nullopt: the list as served
    std::size_t listsRead;                  // champion lists asked for in this turn
    std::string tableVersion;               // the version of the table that the turn gets
    bool replaced;                          // a table other than the previous turn's
    bool logged;
  };
  const sim::RawReply oldFirst{200, R"(["15.12.1","15.11.1"])"};
  const std::optional<sim::RawReply> served;
  const sim::RawReply newFirst{200, R"(["15.13.1","15.12.1"])"};
  const std::vector<Turn> turns = {
      {"first turn", oldFirst, served, 1, "15.12.1", true, false},
      {"same version", oldFirst, served, 0, "15.12.1", false, false},
      {"service gone", std::nullopt, served, 0, "15.12.1", false, true},
      {"version list broken", sim::RawReply{503, "<html>busy</html>"}, served, 0, "15.12.1", false,
       true},
      {"version list empty", sim::RawReply{200, "[]"}, served, 0, "15.12.1", false, true},
      {"new version, its list broken", newFirst, sim::RawReply{200, "<html>"}, 1, "15.12.1", false,
       true},
      // Replies that decode, but are no champion list to keep for a whole version.
      {"new version, its list empty", newFirst, sim::RawReply{200, "{}"}, 1, "15.12.1", false,
       true},
      {"new version, its list without champions", newFirst,
       sim::RawReply{200, R"({"type":"champion","data":{}})"}, 1, "15.12.1", false, true},
      {"new version, an error reply", newFirst, sim::RawReply{403, R"({"error":"NoSuchVersion"})"},
       1, "15.12.1", false, true},
      {"new version, a whole list with an error status", newFirst,
       sim::RawReply{404, R"({"data":{"Yone":{"key":"777","name":"Yone"}}})"}, 1, "15.12.1", false,
       true},
      {"new version", newFirst, served, 1, "15.13.1", true, false},
      {"new version again", newFirst, served, 0, "15.13.1", false, false},
      {"service gone after the new version", std::nullopt, served, 0, "15.13.1", false, true},
      // Versions are not compared: any other version's list is read.
      {"the older version named again", oldFirst, served, 1, "15.12.1", true, false},
  };
  // No table has a null address, so the first turn counts as a replacement.
  const datadragon::ChampionMap* previous = nullptr;
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.what);
    reply(kVersionsPath, turn.versions);
    reply(kNewListPath, turn.newList);
    // The server's record of requests grows over the turns, so a turn is judged by the difference.
    const auto before = listRequests();
    ::testing::internal::CaptureStderr();
    // The client is a temporary that is gone after this statement, while table is used further
    // down. The reference therefore has to lead into kept, which the comparison of addresses below
    // confirms.
    const auto& table = championMapForTurn(
        kept, DataDragonClient(turn.versions ? server.baseUrl()
                                             : "https://127.0.0.1:" + std::to_string(dead.port())));
    const auto logged = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(listRequests() - before, turn.listsRead);
    EXPECT_EQ(kept.TableVersion(), turn.tableVersion);
    EXPECT_EQ(&table, &kept.Table());
    const bool old = turn.tableVersion == "15.12.1";
    // The table is keyed by the champion's number as text: "777" is the "key" field of Yone's
    // entry, not the entry's name.
    EXPECT_EQ(table.size(), old ? 170u : 1u);
    const auto champion = table.find(old ? "103" : "777");
    // A missing key gives end(), which must not be dereferenced, so the test stops here.
    ASSERT_NE(champion, table.end());
    EXPECT_EQ(champion->second.Name, old ? "Ahri" : "Yone");
    // Replacement is judged by address: a new table has to lie elsewhere than the previous one,
    // and a table refilled in place would count as kept.
    EXPECT_EQ(&table != previous, turn.replaced);
    previous = &table;
    if (turn.logged) {
      // substr throws if its start lies past the end, so the length is checked first. Comparing
      // all of the rest also shows that a single line was logged.
      ASSERT_GT(logged.size(), kLogPrefix);
      EXPECT_EQ(logged.substr(kLogPrefix), kKeeping + turn.tableVersion + "\n");
    } else {
      EXPECT_EQ(logged, "");
    }
  }
}

using StaticDataTurnDeathTest = StaticDataTurnTest;

// The threadsafe style starts the test program anew for each EXPECT_EXIT and runs this test up to
// that statement, so the child builds its own server. The default style only forks, and a fork
// carries over just the calling thread.
TEST_F(StaticDataTurnDeathTest, WithNothingKeptAFailureEndsTheProgramWithTheStepsCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The expression has to fit the whole of the child's stderr, with ".* " taking up the time
  // stamp.
  const auto fatal = [](const char* code) {
    return ::testing::MatchesRegex(std::string(".* Fatal error, closing program\\. Code: ") + code +
                                   "\n");
  };
  reply(kVersionsPath, sim::RawReply{200, "[]"});
  EXPECT_EXIT((void)championMapForTurn(kept, DataDragonClient(server.baseUrl())),
              ::testing::ExitedWithCode(1), fatal("101"));
  // An empty reply brings back the fixture's file, which names 15.12.1 first. The version step now
  // succeeds and the failure moves on to the champion list, hence 102 instead of 101.
  reply(kVersionsPath, std::nullopt);
  reply(kOldListPath, sim::RawReply{503, "<html>Service Unavailable</html>"});
  EXPECT_EXIT((void)championMapForTurn(kept, DataDragonClient(server.baseUrl())),
              ::testing::ExitedWithCode(1), fatal("102"));
  EXPECT_FALSE(kept.HasTable());
}

}  // namespace
}  // namespace varlo
