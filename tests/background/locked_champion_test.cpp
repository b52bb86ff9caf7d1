// Where the watcher finds the player's champion beyond the champion it is told is locked in: in
// the session of a champion select that the client skips (Swiftplay, Quickplay), and, for a
// number that the champion table does not know (a game mode's own, from 60000 on), in the client's
// champion list by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "background/background.hpp"
#include "background/watcher_fixture.hpp"
#include "support/champion_lists.hpp"
#include "support/workers.hpp"

namespace varlo::background {
namespace {

using testing::WorkerBench;

constexpr char kChampionPath[] = "/lol-champ-select/v1/current-champion";
constexpr char kSessionPath[] = "/lol-champ-select/v1/session";
const std::string kWukongFile = R"({"GameEvents":{"evtCastSpell1":"[k]"}})";
constexpr char kWukongTold[] = "Key bindings for Wukong applied\n";

// The champion-select session of a champion select that the client skips, the player in cell
// `cell` and champion 62 (Wukong) in the player's cell only.
std::string skippedSession(int cell, bool skip = true) {
  return R"({"actions":[],"localPlayerCellId":)" + std::to_string(cell) +
         R"(,"myTeam":[{"cellId":0,"championId":103},{"cellId":3,"championId":62},)"
         R"({"cellId":4,"championId":1}],"skipChampionSelect":)" +
         (skip ? "true" : "false") + "}";
}

TEST_F(WatcherTest, ASkippedChampionSelectGivesThePlayersChampionFromItsSession) {
  std::ofstream(std::filesystem::path(bench.store->path()) / "wukong.json") << kWukongFile;
  std::ofstream(std::filesystem::path(bench.store->path()) / "default.json") << kDefaultFile;
  struct Case {
    std::string what;
    std::optional<sim::RawReply> champion;  // none: the simulator's own answer, 0
    sim::RawReply session;
    std::string applied;  // the file whose bindings are sent; empty: nothing
  };
  const std::vector<Case> cases = {
      {"no champion and a skip session", {{404, "{}"}}, {200, skippedSession(3)}, kWukongFile},
      {"champion 0 and a skip session", std::nullopt, {200, skippedSession(3)}, kWukongFile},
      {"null and a skip session", {{200, "null"}}, {200, skippedSession(3)}, kWukongFile},
      {"a session that is not skipped", std::nullopt, {200, skippedSession(3, false)}, ""},
      {"the player's cell not in the team", std::nullopt, {200, skippedSession(2)}, ""},
      {"a session of another shape", std::nullopt, {200, R"({"skipChampionSelect":"yes"})"}, ""},
      {"no session", std::nullopt, {404, "{}"}, ""},
      {"an unreadable session", std::nullopt, {200, "{"}, ""},
  };
  std::string told;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    championSelect(0);
    if (c.champion) bench.game.setRawReply(kChampionPath, *c.champion);
    bench.game.setRawReply(kSessionPath, c.session);
    bench.game.clearRequests();
    memory.Forget();
    waits.clear();
    // The loop goes on, whatever the session gives.
    ASSERT_TRUE(run(2).ok());
    told += printed;
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>(2, std::chrono::seconds(1)));
    const auto patches = bench.patchBodies();
    if (c.applied.empty()) {
      EXPECT_TRUE(patches.empty());
    } else {
      EXPECT_EQ(patches, std::vector<std::string>{WorkerBench::plainForm(c.applied)});
    }
    bench.game.setRawReply(kChampionPath, std::nullopt);
  }
  // Once for each champion select (each case forgets the one before) that sent Wukong's keys.
  EXPECT_EQ(told, std::string(kWukongTold) + kWukongTold + kWukongTold);
  EXPECT_EQ(logged, "");

  // A champion that the client tells is locked in needs no session.
  bench.game.clearRequests();
  memory.Forget();
  championSelect(62);
  ASSERT_TRUE(run(1).ok());
  EXPECT_EQ(bench.requestLines(),
            (std::vector<std::string>{"GET /lol-gameflow/v1/session",
                                      "GET /lol-champ-select/v1/current-champion",
                                      "PATCH /lol-game-settings/v1/input-settings"}));
}

TEST_F(WatcherTest, AGameModesChampionNumberIsTheChampionOfTheSameNameInTheClientsList) {
  const std::filesystem::path folder = bench.store->path();
  std::ofstream(folder / "ahri.json") << kAhriFile;
  std::ofstream(folder / "default.json") << kDefaultFile;
  bench.champions["1"].Key = "1";
  bench.champions["1"].Name = "Annie";
  bench.champions["266"].Key = "266";
  bench.champions["266"].Name = "Aatrox";
  // As a client since patch 16.15 lists them, in its own language; two champions of the table
  // that the list names alike name neither.
  bench.game.setChampionSummary(
      R"([{"id":-1,"name":"None"},{"id":103,"name":"아리"},{"id":62,"name":"오공"},)"
      R"({"id":1,"name":"같은"},{"id":266,"name":"같은"},{"id":60103,"name":"아리"},)"
      R"({"id":60062,"name":"오공"},{"id":60001,"name":"같은"},{"id":60777,"name":"없는"}])");
  struct Case {
    std::int64_t locked;
    std::string file, told, title;
  };
  const std::vector<Case> cases = {
      {60103, kAhriFile, "Key bindings for Ahri applied\n", "Ahri keys applied"},
      {60062, kDefaultFile, "Default key bindings applied to Wukong\n",
       "default keys applied to Wukong"},
      {60001, kDefaultFile, "Default key bindings applied to champion 60001\n",
       "default keys applied to champion 60001"},
      {60777, kDefaultFile, "Default key bindings applied to champion 60777\n",
       "default keys applied to champion 60777"},
      {60555, kDefaultFile, "Default key bindings applied to champion 60555\n",
       "default keys applied to champion 60555"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locked);
    memory.Forget();
    bench.game.clearRequests();
    championSelect(c.locked);
    ASSERT_TRUE(run(3).ok());
    EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(c.file)});
    EXPECT_TRUE(printed.ends_with(c.told)) << printed;
    EXPECT_EQ(memory.Title(), c.title);
    // Asked once in the champion select, however many passes it lasts.
    EXPECT_EQ(bench.summaryRequests(), 1u);
  }
}

TEST_F(WatcherTest, AClientListThatCannotBeHadLeavesTheNumberUnknownForTheChampionSelect) {
  std::ofstream(std::filesystem::path(bench.store->path()) / "ahri.json") << kAhriFile;
  std::ofstream(std::filesystem::path(bench.store->path()) / "default.json") << kDefaultFile;
  championSelect(60103);
  ASSERT_TRUE(run(3).ok());  // no summary: the simulator answers 404
  EXPECT_EQ(bench.summaryRequests(), 1u);
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(kDefaultFile)});
  EXPECT_EQ(printed, "Default key bindings applied to champion 60103\n");

  // The next champion select asks again, and finds it.
  bench.game.setChampionSummary(testing::koreanChampionSummary());
  bench.game.setPhase("Lobby");
  ASSERT_TRUE(run(1).ok());
  bench.game.clearRequests();
  championSelect(60103);
  ASSERT_TRUE(run(2).ok());
  EXPECT_EQ(bench.summaryRequests(), 1u);
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(kAhriFile)});
  EXPECT_EQ(printed, "Key bindings for Ahri applied\n");
}

}  // namespace
}  // namespace varlo::background
