#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/workers.hpp"
#include "varlo.hpp"

namespace varlo {
namespace {

using namespace std::chrono_literals;
using platform::InputByte;
using testing::WorkerBench;

// Console input that waits like a terminal: it gives `text`, then waits for the stop signal, or
// ends like a closed pipe when `endAfterText` is set.
class WaitingConsole {
 public:
  WaitingConsole(std::string text, bool endAfterText)
      : text_(std::move(text)), endAfterText_(endAfterText) {}

  ui::Console console{[this](const platform::StopSignal& stop) -> Result<InputByte> {
    if (at_ < text_.size()) {
      return InputByte{InputByte::Kind::Byte, static_cast<unsigned char>(text_[at_++])};
    }
    if (endAfterText_) {
      ended = true;
      return InputByte{InputByte::Kind::End, 0};
    }
    while (!stop.waitFor(10ms)) {
    }
    return InputByte{InputByte::Kind::Stopped, 0};
  }};

  // Set once the end of input has been handed out; safe to read from any thread.
  std::atomic<bool> ended = false;

 private:
  std::string text_;
  std::size_t at_ = 0;
  bool endAfterText_;
};

class TurnTest : public ::testing::Test {
 protected:
  bool run(WaitingConsole& input, background::Waiter wait) {
    auto watcher = background::NewBackground(*bench.client, bench.champions, *bench.store, wait);
    auto console = ui::NewUI(*bench.client, bench.champions, *bench.store, input.console);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    bool failed = runWorkers(watcher, console, input.console);
    printed = ::testing::internal::GetCapturedStdout();
    logged = ::testing::internal::GetCapturedStderr();
    return failed;
  }

  WorkerBench bench;
  std::string printed, logged;
};

TEST_F(TurnTest, ConsoleFailureStopsTheWatcher) {
  WaitingConsole input("two words\n", false);
  // The real wait: a raised stop signal ends it at once.
  EXPECT_FALSE(run(input, background::waitOrStop));
  EXPECT_NE(logged.find(" Error with user interface\n"), std::string::npos);
  EXPECT_EQ(logged.find("Background process quit"), std::string::npos);
}

TEST_F(TurnTest, WatcherFailureEndsTheConsoleWait) {
  bench.game.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, ""});
  WaitingConsole input("", false);
  EXPECT_TRUE(run(input, background::waitOrStop));
  EXPECT_NE(logged.find(" Background process quit\n"), std::string::npos);
  EXPECT_EQ(logged.find("Error with user interface"), std::string::npos);
  EXPECT_FALSE(input.console.Ended());
}

TEST_F(TurnTest, EndedInputLeavesTheWatcherApplyingBindings) {
  bench.game.setPhase("ChampSelect");
  bench.game.setChampion(103);
  WaitingConsole input("Ahri\n", true);
  std::atomic<int> passes = 0;
  // Three champion-select passes after the input has ended, the client goes away and the watcher
  // fails.
  EXPECT_TRUE(run(input, [&](std::chrono::seconds, const platform::StopSignal& quit) {
    for (int i = 0; i < 5000 && !input.ended; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(quit.raised());
    if (++passes == 3) bench.game.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, ""});
  }));
  EXPECT_TRUE(input.console.Ended());
  EXPECT_GE(bench.patchBodies().size(), 3u);
  EXPECT_NE(logged.find(" Error with user interface\n"), std::string::npos);
  EXPECT_NE(logged.find(" Background process quit\n"), std::string::npos);
  EXPECT_NE(printed.find("Key bindings saved\n"), std::string::npos);
}

}  // namespace
}  // namespace varlo
