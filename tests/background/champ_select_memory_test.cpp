#include "background/champ_select_memory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "background/watcher_fixture.hpp"
#include "status/title.hpp"
#include "support/child_process.hpp"
#include "support/workers.hpp"

namespace varlo::background {
namespace {

// The memory of a champion select belongs to the client at one port with one token; the first
// client found, or another one, starts afresh.
TEST(ChampSelectMemoryTest, IsKeptForTheSameClientOnlyAndForgottenWhenChampionSelectEnds) {
  struct Found {
    const char* port;
    const char* token;
    bool kept;
  };
  const std::vector<Found> turns = {
      {"50100", "first", false},  // the first turn
      {"50100", "first", true},
      {"50100", "second", false},  // the client started again on the same port
      {"50177", "second", false},
      {"50177", "second", true},
  };
  const std::string plain = R"({"GameEvents":{}})";
  ChampSelectMemory memory;
  for (const auto& turn : turns) {
    SCOPED_TRACE(std::string(turn.port) + " " + turn.token);
    memory.ClientFound(turn.port, turn.token);
    EXPECT_EQ(memory.Accepted(103, plain), turn.kept);
    EXPECT_EQ(memory.Announced(103, true), turn.kept);
    EXPECT_EQ(memory.Title(), turn.kept ? "Ahri keys applied" : "ready");
    EXPECT_EQ(memory.MarkLogged("a line"), !turn.kept);
    memory.Accept(103, plain);
    memory.Announce(103, true, "Ahri keys applied");
  }
  EXPECT_FALSE(memory.Accepted(103, R"({"GameEvents":{"evtCastSpell1":"[q]"}})"));
  EXPECT_FALSE(memory.Accepted(145, plain));
  EXPECT_FALSE(memory.Announced(103, false));
  memory.Forget();
  EXPECT_FALSE(memory.Accepted(103, plain));
  EXPECT_FALSE(memory.Announced(103, true));
  EXPECT_TRUE(memory.MarkLogged("a line"));
  EXPECT_EQ(memory.Title(), "ready");
}

// A turn that ends within a champion select, by the stop signal or by a failure, and the next
// turn's watcher with the same memory: nothing is sent over the key the player changed, nothing
// is told or logged again, and the title stays, until the champion or the bindings change.
TEST_F(WatcherTest, ANewTurnInTheSameChampionSelectSendsAndTellsNothingUntilTheBindingsChange) {
  const std::filesystem::path folder = bench.store->path();
  std::ofstream(folder / "ahri.json") << R"({"GameEvents":{"evtCastSpell1":"[a])";  // damaged
  std::ofstream(folder / "default.json") << kDefaultFile;
  const std::string edited = R"({"GameEvents":{"evtCastSpell1":"[x]"}})";
  championSelect(103);
  // The first turn ends with a failure: the client's session reply cannot be read.
  ASSERT_FALSE(run(3, [&](int wait) {
                 if (wait == 2) {
                   bench.game.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, "{"});
                 }
               }).ok());
  EXPECT_EQ(printed, "Default key bindings applied to Ahri\n");
  EXPECT_EQ(testing::countOf(logged, kUnreadableAhri), 1u) << logged;
  ASSERT_EQ(bench.patchBodies().size(), 1u);
  bench.game.setRawReply("/lol-gameflow/v1/session", std::nullopt);
  bench.game.setInputSettings(edited);

  struct Turn {
    const char* what;
    std::function<void()> before;
    std::size_t sent;
    std::string printed, title;
  };
  const std::vector<Turn> turns = {
      {"a new turn", [] {}, 0, "", "default keys applied to Ahri"},
      {"another new turn", [] {}, 0, "", "default keys applied to Ahri"},
      {"the default bindings change", [&] { std::ofstream(folder / "default.json") << edited; }, 1,
       "", "default keys applied to Ahri"},
      {"the player saves Ahri's bindings",
       [&] { std::ofstream(folder / "ahri.json") << kAhriFile; }, 1,
       "Key bindings for Ahri applied\n", "Ahri keys applied"},
      {"a new turn", [] {}, 0, "", "Ahri keys applied"},
      {"another champion", [&] { bench.game.setChampion(62); }, 1,
       "Default key bindings applied to Wukong\n", "default keys applied to Wukong"},
  };
  for (std::size_t i = 0; i < turns.size(); ++i) {
    const auto& turn = turns[i];
    SCOPED_TRACE(turn.what);
    turn.before();
    // The session cycle shows the memory's title at the start of a turn: it stays as it was.
    const std::string shown = status::Shown();
    status::Show(memory.Title());
    EXPECT_EQ(status::Shown(), shown);
    bench.game.clearRequests();
    ASSERT_TRUE(run(3).ok());
    EXPECT_EQ(bench.patchBodies().size(), turn.sent);
    EXPECT_EQ(printed, turn.printed);
    EXPECT_EQ(logged, "");
    EXPECT_EQ(status::Shown(), turn.title);
    // The key the player changed stays in the client until other bindings are sent.
    if (i < 2) {
      EXPECT_EQ(bench.game.inputSettings(), edited);
    }
  }

  // Champion select ends: the next one starts afresh, in this turn or the next.
  bench.game.setPhase("Lobby");
  ASSERT_TRUE(run(1).ok());
  EXPECT_EQ(status::Shown(), status::kReady);
  EXPECT_EQ(memory.Title(), status::kReady);
  bench.game.clearRequests();
  championSelect(62);
  ASSERT_TRUE(run(1).ok());
  EXPECT_EQ(bench.patchBodies().size(), 1u);
  EXPECT_EQ(printed, "Default key bindings applied to Wukong\n");
}

}  // namespace
}  // namespace varlo::background
