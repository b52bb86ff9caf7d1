#pragma once

// The watcher as its tests run it, over the simulated client and a scratch store.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "background/background.hpp"
#include "support/workers.hpp"

namespace varlo::background {

inline const std::string kAhriFile = R"({"GameEvents":{"evtCastSpell1":"[a]"}})";
inline const std::string kDefaultFile = R"({"GameEvents":{"evtCastSpell1":"[d]"}})";
inline const std::string kUnreadableAhri =
    R"(Settings file "ahri.json" could not be read; applying the default key bindings)";

// Runs the watcher for `passes` waits, then raises the stop signal. `between` runs at each wait.
class WatcherTest : public ::testing::Test {
 protected:
  Status run(int passes, const std::function<void(int)>& between = {}) {
    platform::StopSignal quit;
    auto watcher =
        NewBackground(*bench.client, bench.champions, *bench.store, memory,
                      Pacing{[&](std::chrono::seconds wait, const platform::StopSignal&) {
                        waits.push_back(wait);
                        if (between) between(static_cast<int>(waits.size()));
                        if (static_cast<int>(waits.size()) >= passes) quit.raise();
                      }});
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto ended = watcher.Loop(quit);
    printed = ::testing::internal::GetCapturedStdout();
    logged = ::testing::internal::GetCapturedStderr();
    return ended;
  }

  void championSelect(std::int64_t champion) {
    bench.game.setPhase("ChampSelect");
    bench.game.setChampion(champion);
  }

  testing::WorkerBench bench;
  // Kept across runs, as the session cycle keeps it across the turns with one client.
  ChampSelectMemory memory;
  std::vector<std::chrono::seconds> waits;
  std::string printed, logged;
};

}  // namespace varlo::background
