#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "game_client_simulator.hpp"
#include "support/scratch.hpp"
#include "varlo.hpp"

namespace varlo {
namespace {

using testing::ScopedEnv;
using testing::ScopedWorkingFolder;
using testing::ScratchFolder;

// Console input that types `lines` and then reports the stop signal's wait as ended, the way
// standard input does once the turn is asked to stop.
ui::Console::ByteReader typing(std::string lines) {
  return [lines = std::move(lines),
          at = std::size_t{0}](const platform::StopSignal&) mutable -> Result<platform::InputByte> {
    if (at == lines.size()) return platform::InputByte{platform::InputByte::Kind::Stopped, 0};
    return platform::InputByte{platform::InputByte::Kind::Byte,
                               static_cast<unsigned char>(lines[at++])};
  };
}

// Both workers of a turn on one connection and one store: the console saves the champion that
// the watcher applies, again and again, while the watcher reads and applies that same file.
TEST(SharedStoreTest, BothWorkersReadAndSaveOneFileOverOneConnectionUntilTheConsoleStops) {
  sim::GameClientSimulator game("token");
  game.setPhase("ChampSelect");
  game.setChampion(103);
  ScratchFolder scratch;
  ScopedWorkingFolder working(scratch.path());
  ScopedEnv home("HOME", scratch.path().string());

  ::testing::internal::CaptureStdout();
  auto db = settingsdb::NewSettingsDB(opsys::OpSys{opsys::mac, "mac"});
  ASSERT_TRUE(db) << db.error().text();
  auto client =
      lolclient::NewLoLClient("token", "https://127.0.0.1:%s/", std::to_string(game.port()));
  datadragon::ChampionMap champions;
  champions["103"].Name = "Ahri";
  std::atomic<int> passes{0};
  background::ChampSelectMemory memory;
  auto watcher = background::NewBackground(
      *client, champions, **db, memory,
      background::Pacing{[&](std::chrono::seconds, const platform::StopSignal& quit) {
        ++passes;
        (void)quit.waitFor(std::chrono::milliseconds(1));
      }});

  std::string typed;
  for (int i = 0; i < 30; ++i) typed += i % 2 == 0 ? "Ahri\n" : "default\n";
  ui::Console input(typing(typed));
  ui::SessionMemory consoleMemory;
  auto console = ui::NewUI(*client, champions, **db, consoleMemory, input);

  const bool watcherFailed = runWorkers(watcher, console, input);
  const std::string printed = ::testing::internal::GetCapturedStdout();

  EXPECT_FALSE(watcherFailed);
  EXPECT_FALSE(input.Ended());
  EXPECT_GT(passes.load(), 0);
  std::size_t saved = 0;
  for (auto at = printed.find("Key bindings saved"); at != std::string::npos;
       at = printed.find("Key bindings saved", at + 1)) {
    ++saved;
  }
  EXPECT_EQ(saved, 30u);
  auto own = (*db)->GetKeyBindings("Ahri");
  ASSERT_TRUE(own && own->has_value());
  auto current = client->GetKeyBindings();
  ASSERT_TRUE(current) << current.error().text();
  EXPECT_EQ(**own, *current);
}

}  // namespace
}  // namespace varlo
