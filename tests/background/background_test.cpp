#include "background/background.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "background/watcher_fixture.hpp"
#include "keybindings/keybindings.hpp"
#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/raw_http_server.hpp"
#include "support/workers.hpp"

namespace varlo::background {
namespace {

using namespace std::chrono_literals;
using testing::WorkerBench;

constexpr char kSession[] = "GET /lol-gameflow/v1/session";
constexpr char kChampion[] = "GET /lol-champ-select/v1/current-champion";
constexpr char kChampSelect[] = "GET /lol-champ-select/v1/session";
constexpr char kReadSettings[] = "GET /lol-game-settings/v1/input-settings";
constexpr char kPatch[] = "PATCH /lol-game-settings/v1/input-settings";
constexpr char kNoDefault[] =
    "No default key bindings found. Setting current key bindings as default.\n";

// What the client answers where it has nothing to give.
const std::string kNotFoundReply =
    R"({"errorCode":"RPC_ERROR","httpStatus":404,"implementationDetails":{},)"
    R"("message":"No active delegate"})";
const std::string kUnreadableDefault =
    R"(Settings file "default.json" could not be read; nothing applied)";

// A second while a match is being found, at its ready check and through champion select, which
// in Swiftplay and Quickplay lasts only a second or two; 10 seconds in any other phase.
TEST_F(WatcherTest, ThePhaseSetsTheWaitBetweenPasses) {
  const std::vector<std::pair<const char*, std::chrono::seconds>> phases = {
      {"", 10s},           {"Lobby", 10s},       {"Matchmaking", 1s}, {"ReadyCheck", 1s},
      {"ChampSelect", 1s}, {"GameStart", 10s},   {"InProgress", 10s}, {"WaitingForStats", 10s},
      {"EndOfGame", 10s},  {"SomethingNew", 10s}};
  for (const auto& [phase, wait] : phases) {
    SCOPED_TRACE(phase);
    bench.game.setPhase(phase);
    bench.game.setChampion(0);
    bench.game.clearRequests();
    waits.clear();
    ASSERT_TRUE(run(3).ok());
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>(3, wait));
    // Outside champion select only the game-flow session is asked for.
    if (std::string(phase) != "ChampSelect") {
      EXPECT_EQ(bench.requestLines(), std::vector<std::string>(3, kSession));
    }
  }
}

TEST_F(WatcherTest, NothingLockedInSendsNothing) {
  // Nothing locked in yet, in a champion select that the client does not skip: its session is
  // asked for the player's champion, and gives none.
  championSelect(0);
  ASSERT_TRUE(run(2).ok());
  EXPECT_EQ(waits, std::vector<std::chrono::seconds>(2, 1s));
  EXPECT_EQ(bench.requestLines(), (std::vector<std::string>{kSession, kChampion, kChampSelect,
                                                            kSession, kChampion, kChampSelect}));
  EXPECT_TRUE(std::filesystem::is_empty(bench.store->path()));

  // Once champion select is over the client answers the champion request with 404, and has no
  // champion-select session.
  bench.game.clearRequests();
  waits.clear();
  championSelect(103);
  bench.game.setRawReply("/lol-champ-select/v1/current-champion",
                         sim::RawReply{404, kNotFoundReply});
  bench.game.setRawReply("/lol-champ-select/v1/session", sim::RawReply{404, kNotFoundReply});
  ASSERT_TRUE(run(2).ok());
  EXPECT_EQ(waits, std::vector<std::chrono::seconds>(2, 1s));
  EXPECT_EQ(bench.requestLines(), (std::vector<std::string>{kSession, kChampion, kChampSelect,
                                                            kSession, kChampion, kChampSelect}));
  EXPECT_TRUE(bench.patchBodies().empty());
  EXPECT_EQ(logged, "");
}

TEST_F(WatcherTest, WithNoFilesTheClientsBindingsBecomeTheDefault) {
  championSelect(103);
  const std::string current = bench.game.inputSettings();
  ASSERT_TRUE(run(3).ok());
  // Once each: the later passes find the default file, which the client holds already.
  EXPECT_EQ(printed, std::string(kNoDefault) + "Default key bindings applied to Ahri\n");
  auto plain = WorkerBench::plainForm(current);
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{plain});
  auto saved = bench.store->GetDefaultKeyBindings();
  ASSERT_TRUE(saved.ok() && saved->has_value());
  EXPECT_EQ(*(*saved)->MarshalJSON(false), plain);
  EXPECT_EQ(bench.requestLines(),
            (std::vector<std::string>{kSession, kChampion, kReadSettings, kPatch, kSession,
                                      kChampion, kSession, kChampion}));
}

// Default bindings saved from the console while the step, having found none, asks the client for
// its keys: they are kept, and applied from the next step on, without the message.
TEST_F(WatcherTest, DefaultBindingsSavedWhileTheClientIsAskedAreKeptAndApplied) {
  championSelect(103);
  bench.game.setInputSettings(R"({"GameEvents":{"evtCastSpell1":"[c]"}})");
  auto watcher = NewBackground(*bench.client, bench.champions, *bench.store, memory,
                               Pacing{[](std::chrono::seconds, const platform::StopSignal&) {}});
  // The step found no default; the player's save lands before the client's keys are written.
  ASSERT_TRUE(bench.store->PutDefaultKeyBindings(
      keybindings::ReadKeyBindings(kDefaultFile, json::ReadMode::Strict).value()));
  ::testing::internal::CaptureStdout();
  auto made = watcher.NoDefaultKeybindings();
  ASSERT_TRUE(made) << made.error().text();
  EXPECT_FALSE(made->has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::readFile(std::filesystem::path(bench.store->path()) / "default.json"),
            kDefaultFile);

  ASSERT_TRUE(run(1).ok());
  EXPECT_EQ(printed, "Default key bindings applied to Ahri\n");
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(kDefaultFile)});
}

TEST_F(WatcherTest, ChampionFileWinsOverTheDefault) {
  std::filesystem::path folder = bench.store->path();
  std::ofstream(folder / "ahri.json") << kAhriFile;
  std::ofstream(folder / "default.json") << kDefaultFile;
  championSelect(103);
  ASSERT_TRUE(run(1).ok());
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(kAhriFile)});

  EXPECT_EQ(printed, "Key bindings for Ahri applied\n");

  // A champion without a file, and a number that the table does not know, get the default.
  for (std::int64_t champion : {62, 999999}) {
    bench.game.clearRequests();
    waits.clear();
    championSelect(champion);
    ASSERT_TRUE(run(1).ok());
    EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(kDefaultFile)});
  }
  EXPECT_EQ(printed, "Default key bindings applied to champion 999999\n");
}

TEST_F(WatcherTest, WhatIsAppliedIsToldOnceForEachChange) {
  const std::filesystem::path folder = bench.store->path();
  std::ofstream(folder / "default.json") << kDefaultFile;
  championSelect(103);
  ASSERT_TRUE(run(12, [&](int wait) {
                switch (wait) {
                  case 2:  // the player saves Ahri's bindings while Ahri is locked in
                    std::ofstream(folder / "ahri.json") << kAhriFile;
                    break;
                  case 4:
                    bench.game.setChampion(62);
                    break;
                  case 5:
                    bench.game.setChampion(999999);
                    break;
                  case 6:
                    bench.game.setChampion(62);
                    break;
                  case 7:  // a lobby, then a champion select with the same champion
                    bench.game.setPhase("Lobby");
                    break;
                  case 8:
                    bench.game.setPhase("ChampSelect");
                    break;
                  case 9:  // nothing locked in for a while: that is still champion select
                    bench.game.setChampion(0);
                    break;
                  case 10:
                    bench.game.setChampion(62);
                    break;
                }
              }).ok());
  // Each change, and the same champion in the next champion select; not the same champion again
  // after nothing was locked in for a while.
  EXPECT_EQ(bench.patchBodies().size(), 6u);
  EXPECT_EQ(printed,
            "Default key bindings applied to Ahri\n"
            "Key bindings for Ahri applied\n"
            "Default key bindings applied to Wukong\n"
            "Default key bindings applied to champion 999999\n"
            "Default key bindings applied to Wukong\n"
            "Default key bindings applied to Wukong\n");
}

// Within one champion select, bindings the client has accepted are not sent again, so that a key
// the player changes in the client stays there. A changed file, another champion, a refused patch
// and the next champion select each send.
TEST_F(WatcherTest, BindingsTheClientAcceptedAreNotSentAgainInTheSameChampionSelect) {
  const std::filesystem::path folder = bench.store->path();
  const std::string edited = R"({"GameEvents":{"evtCastSpell1":"[x]"}})";
  std::ofstream(folder / "default.json") << kDefaultFile;
  struct Pass {
    const char* what;
    std::function<void()> before;
    bool sends;
  };
  const std::vector<Pass> passes = {
      {"Ahri locked in", [&] { championSelect(103); }, true},
      {"the player changes a key in the client", [&] { bench.game.setInputSettings(edited); },
       false},
      {"nothing changed", [] {}, false},
      {"the player saves Ahri's bindings",
       [&] { std::ofstream(folder / "ahri.json") << kAhriFile; }, true},
      {"nothing changed", [] {}, false},
      {"another champion", [&] { bench.game.setChampion(62); }, true},
      {"nothing locked in", [&] { bench.game.setChampion(0); }, false},
      {"the same champion again", [&] { bench.game.setChampion(62); }, false},
      {"the default bindings change, and the client refuses them",
       [&] {
         bench.game.setPatchStatus(500);
         std::ofstream(folder / "default.json") << edited;
       },
       true},
      {"the refused bindings are sent again", [&] { bench.game.setPatchStatus(200); }, true},
      {"nothing changed", [] {}, false},
      {"a lobby", [&] { bench.game.setPhase("Lobby"); }, false},
      {"the next champion select", [&] { championSelect(62); }, true},
      {"nothing changed", [] {}, false},
  };
  std::vector<std::size_t> sentAfter;
  std::vector<std::string> heldAfter;  // the client's bindings
  const auto passAt = [&](std::size_t pass) {
    if (pass > 0) {
      sentAfter.push_back(bench.patchBodies().size());
      heldAfter.push_back(bench.game.inputSettings());
    }
    if (pass < passes.size()) passes[pass].before();
  };
  passAt(0);
  ASSERT_TRUE(run(static_cast<int>(passes.size()), [&](int wait) { passAt(wait); }).ok());
  ASSERT_EQ(sentAfter.size(), passes.size());
  for (std::size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE(passes[i].what);
    EXPECT_EQ(sentAfter[i] - (i == 0 ? 0 : sentAfter[i - 1]), passes[i].sends ? 1u : 0u);
  }
  // The key the player changed stayed in the client until their own save was applied.
  for (std::size_t pass : {1, 2}) EXPECT_NE(heldAfter[pass].find("\"[x]\""), std::string::npos);
  EXPECT_NE(heldAfter[3].find("\"[a]\""), std::string::npos);
  const auto patches = bench.patchBodies();
  ASSERT_EQ(patches.size(), 6u);
  EXPECT_EQ(patches[1], WorkerBench::plainForm(kAhriFile));
  EXPECT_EQ(patches[5], WorkerBench::plainForm(edited));
}

TEST_F(WatcherTest, RefusedPatchIsLoggedEachSecondAndTheWatcherGoesOn) {
  std::ofstream(std::filesystem::path(bench.store->path()) / "default.json") << kDefaultFile;
  championSelect(103);
  bench.game.setPatchStatus(500);
  ASSERT_TRUE(run(3).ok());
  EXPECT_EQ(waits, std::vector<std::chrono::seconds>(3, 1s));
  EXPECT_EQ(bench.patchBodies().size(), 3u);
  EXPECT_EQ(testing::countOf(logged, " unable to set keybindings\n"), 3u);
  EXPECT_EQ(logged.find("500"), std::string::npos);  // only the fixed line is logged
  EXPECT_EQ(printed, "");                            // nothing was applied

  // The first patch that the client accepts is told, and not sent again.
  bench.game.clearRequests();
  waits.clear();
  ASSERT_TRUE(run(4, [&](int wait) {
                if (wait == 2) bench.game.setPatchStatus(200);
              }).ok());
  EXPECT_EQ(bench.patchBodies().size(), 3u);
  EXPECT_EQ(testing::countOf(logged, " unable to set keybindings\n"), 2u);
  EXPECT_EQ(printed, "Default key bindings applied to Ahri\n");
}

TEST_F(WatcherTest, EverySecondChampionSelectGetsItsBindings) {
  std::ofstream(std::filesystem::path(bench.store->path()) / "default.json") << kDefaultFile;
  championSelect(103);
  // Champion select, then a game, then the next champion select.
  ASSERT_TRUE(run(4, [&](int wait) {
                if (wait == 1) bench.game.setPhase("InProgress");
                if (wait == 3) championSelect(62);
              }).ok());
  EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{1s, 10s, 10s, 1s}));
  EXPECT_EQ(bench.patchBodies().size(), 2u);
}

// A damaged champion file counts as missing: the default applies, and the log says so once per
// champion select; the next champion select says it again.
TEST_F(WatcherTest, AnUnreadableChampionFileGivesTheDefaultAndIsLoggedOncePerChampionSelect) {
  const std::filesystem::path folder = bench.store->path();
  std::ofstream(folder / "ahri.json") << R"({"GameEvents":{"evtCastSpell1":"[a])";
  std::ofstream(folder / "default.json") << kDefaultFile;
  championSelect(103);
  ASSERT_TRUE(run(5, [&](int wait) {
                if (wait == 3) bench.game.setPhase("Lobby");
                if (wait == 4) championSelect(103);
              }).ok());
  EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{1s, 1s, 1s, 10s, 1s}));
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>(2, WorkerBench::plainForm(kDefaultFile)));
  EXPECT_EQ(testing::countOf(logged, " " + kUnreadableAhri + "\n"), 2u) << logged;
  EXPECT_EQ(testing::countOf(logged, "\n"), 2u) << logged;
  // The default bindings are told once in each of the two champion selects.
  EXPECT_EQ(printed,
            "Default key bindings applied to Ahri\nDefault key bindings applied to Ahri\n");

  // A folder in the file's place cannot be read either, in the next champion select.
  std::filesystem::remove(folder / "ahri.json");
  std::filesystem::create_directory(folder / "ahri.json");
  bench.game.clearRequests();
  waits.clear();
  memory.Forget();
  ASSERT_TRUE(run(2).ok());
  EXPECT_EQ(bench.patchBodies(), std::vector<std::string>{WorkerBench::plainForm(kDefaultFile)});
  EXPECT_EQ(testing::countOf(logged, kUnreadableAhri), 1u) << logged;
  EXPECT_EQ(printed, "Default key bindings applied to Ahri\n");
}

// A damaged default file is never replaced by the client's bindings, and nothing is sent.
TEST_F(WatcherTest, AnUnreadableDefaultFileIsKeptAndNothingIsApplied) {
  const std::filesystem::path folder = bench.store->path();
  const std::string damaged = R"({"GameEvents":{"evtCastSpell1":"[d]")";
  std::ofstream(folder / "default.json") << damaged;
  for (bool ahriDamaged : {false, true}) {
    SCOPED_TRACE(ahriDamaged ? "the champion's file damaged too" : "no champion file");
    if (ahriDamaged) std::ofstream(folder / "ahri.json") << "{";
    bench.game.clearRequests();
    waits.clear();
    memory.Forget();  // each in a champion select of its own
    championSelect(103);
    ASSERT_TRUE(run(3).ok());
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>(3, 1s));
    EXPECT_TRUE(bench.patchBodies().empty());
    const auto lines = bench.requestLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kReadSettings), 0);
    EXPECT_EQ(testing::readFile(folder / "default.json"), damaged);
    EXPECT_EQ(testing::countOf(logged, " " + kUnreadableDefault + "\n"), 1u) << logged;
    EXPECT_EQ(testing::countOf(logged, kUnreadableAhri), ahriDamaged ? 1u : 0u) << logged;
    EXPECT_EQ(printed, "");
  }
}

// An error reply where the client's bindings should be saves nothing and sends nothing.
TEST_F(WatcherTest, AnErrorReplyForTheClientsBindingsIsNeitherSavedNorSent) {
  championSelect(103);
  bench.game.setRawReply("/lol-game-settings/v1/input-settings",
                         sim::RawReply{404, kNotFoundReply});
  auto ended = run(3);
  ASSERT_FALSE(ended.ok());
  EXPECT_TRUE(ended.error().text().starts_with(
      "Error decoding KeyBindings object from GetGameSettings response: "));
  EXPECT_TRUE(std::filesystem::is_empty(bench.store->path()));
  EXPECT_TRUE(bench.patchBodies().empty());
  EXPECT_EQ(printed, "");
}

TEST_F(WatcherTest, FailuresEndTheLoopWithTheirError) {
  struct Case {
    std::string path;
    sim::RawReply reply;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"/lol-champ-select/v1/current-champion",
       {200, R"("103")"},
       "Error champion number from GetCurrentChampion response: "},
      {"/lol-champ-select/v1/current-champion",
       {500, kNotFoundReply},
       "Error champion number from GetCurrentChampion response: "},
      {"/lol-gameflow/v1/session",
       {200, R"({"phase":3})"},
       "Error decoding Game object from GetGameSession response: "},
      // Credentials the client refuses: the turn ends, and discovery finds the current ones.
      {"/lol-gameflow/v1/session", {401, ""}, "GetGameSession request refused: 401 "},
      {"/lol-gameflow/v1/session",
       {403, R"({"httpStatus":403})"},
       "GetGameSession request refused: 403 "},
  };
  std::ofstream(std::filesystem::path(bench.store->path()) / "default.json") << kDefaultFile;
  championSelect(103);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.reply.body);
    bench.game.setRawReply(c.path, c.reply);
    waits.clear();
    auto ended = run(5);
    ASSERT_FALSE(ended.ok());
    EXPECT_TRUE(ended.error().text().starts_with(c.failure)) << ended.error().text();
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(bench.patchBodies().empty());
    bench.game.setRawReply(c.path, std::nullopt);
  }
}

// The client's port opens a little after its process is listed: the watcher's first request
// waits for it in the watcher's own waits, and says nothing meanwhile. A later refusal (the client
// has closed) ends the watcher at once. The client here answers plain HTTP and keeps no
// connection open, so that it closes at once.
TEST(WatcherStartTest, OnlyTheFirstRequestWaitsForAClientThatIsStillStarting) {
  WorkerBench bench;  // the store and the champion table; the client is this test's own
  auto dead = std::make_unique<testing::DeadPort>();
  const int port = dead->port();
  auto client = lolclient::NewLoLClient("late-token", "http://127.0.0.1:%s/", std::to_string(port));
  std::unique_ptr<testing::RawHttpServer> game;
  std::vector<std::chrono::seconds> waits;
  ChampSelectMemory memory;
  auto watcher = NewBackground(*client, bench.champions, *bench.store, memory,
                               Pacing{[&](std::chrono::seconds wait, const platform::StopSignal&) {
                                 waits.push_back(wait);
                                 if (waits.size() == 2) {  // the port opens
                                   dead.reset();
                                   game = std::make_unique<testing::RawHttpServer>(
                                       [](const std::string&, const std::string&) {
                                         return std::string(
                                             "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n"
                                             R"({"phase":"Lobby"})");
                                       },
                                       /*closeAfterReply=*/true, port);
                                 }
                                 if (waits.size() == 3) game.reset();  // the client closes
                               }});
  platform::StopSignal quit;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  auto ended = watcher.Loop(quit);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error().kind(), ErrorKind::connectionRefused);
  EXPECT_EQ(waits, (std::vector<std::chrono::seconds>{1s, 1s, 10s}));
}

TEST_F(WatcherTest, RaisedStopEndsTheLoopBeforeAnyRequest) {
  platform::StopSignal quit;
  quit.raise();
  // Not even the event socket is opened.
  auto watcher = NewBackground(*bench.client, bench.champions, *bench.store, memory);
  EXPECT_TRUE(watcher.Loop(quit).ok());
  EXPECT_TRUE(bench.game.requests().empty());
}

}  // namespace
}  // namespace varlo::background
