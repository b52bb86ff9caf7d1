#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "status/title.hpp"
#include "support/typed_console.hpp"
#include "support/workers.hpp"
#include "varlo.hpp"

namespace varlo {
namespace {

using namespace std::chrono_literals;
using platform::InputByte;
using testing::WorkerBench;

// Console input that waits like a terminal: it gives `text`, in which "\x04" stands for the
// end-of-input key (Ctrl-D) typed at a terminal, after which more can be typed; then it waits for
// the stop signal, or ends like a closed pipe, or fails like a descriptor that cannot be read.
class WaitingConsole {
 public:
  enum class After { Wait, End, Fail };
  WaitingConsole(std::string text, After after) : text_(std::move(text)), after_(after) {}

  ui::Console console{[this](const platform::StopSignal& stop) -> Result<InputByte> {
    if (at_ < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[at_++]);
      if (byte != 0x04) return InputByte{InputByte::Kind::Byte, byte};
      return InputByte{InputByte::Kind::EndKey, 0};
    }
    if (after_ != After::Wait) {
      ended = true;
      if (after_ == After::Fail) return Error("unable to read console input: Bad file descriptor");
      return InputByte{InputByte::Kind::End, 0};
    }
    while (!stop.waitFor(10ms)) {
    }
    return InputByte{InputByte::Kind::Stopped, 0};
  }};

  // Set once an end of input or a failed read has been handed out; safe to read from any thread.
  std::atomic<bool> ended = false;

 private:
  std::string text_;
  std::size_t at_ = 0;
  After after_;
};

class TurnTest : public ::testing::Test {
 protected:
  TurnTest() { (void)consoleMemory.FirstGreeting(); }  // a later turn: the banner alone

  bool run(WaitingConsole& input, background::Waiter wait) {
    background::ChampSelectMemory memory;
    auto watcher = background::NewBackground(*bench.client, bench.champions, *bench.store, memory,
                                             background::Pacing{wait});
    auto console =
        ui::NewUI(*bench.client, bench.champions, *bench.store, consoleMemory, input.console);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    bool failed = runWorkers(watcher, console, input.console);
    printed = ::testing::internal::GetCapturedStdout();
    logged = ::testing::internal::GetCapturedStderr();
    return failed;
  }

  WorkerBench bench;
  ui::SessionMemory consoleMemory;
  std::string printed, logged;
};

TEST_F(TurnTest, ConsoleFailureStopsTheWatcher) {
  WaitingConsole input("two words\n", WaitingConsole::After::Wait);
  status::Show(status::kReady);
  // The real wait: a raised stop signal ends it at once.
  EXPECT_FALSE(run(input, background::waitOrStop));
  EXPECT_NE(logged.find(" Error with user interface\n"), std::string::npos);
  EXPECT_EQ(logged.find("Background process quit"), std::string::npos);
  // The client is still there.
  EXPECT_EQ(status::Shown(), status::kReady);
}

// The window's title says at once that Varlo waits for the client, through the calm pause that
// follows, and not what the turn had applied.
TEST_F(TurnTest, WatcherFailureEndsTheConsoleWaitAndTheTitleWaitsForTheClient) {
  bench.game.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, ""});
  WaitingConsole input("", WaitingConsole::After::Wait);
  status::Show("Ahri keys applied");
  EXPECT_TRUE(run(input, background::waitOrStop));
  EXPECT_NE(logged.find(" Background process quit\n"), std::string::npos);
  EXPECT_EQ(logged.find("Error with user interface"), std::string::npos);
  EXPECT_FALSE(input.console.Ended());
  EXPECT_EQ(status::Shown(), status::kWaitingForClient);
}

TEST_F(TurnTest, EndedOrUnreadableInputLeavesTheWatcherApplyingBindings) {
  for (auto after : {WaitingConsole::After::End, WaitingConsole::After::Fail}) {
    SCOPED_TRACE(after == WaitingConsole::After::End ? "ended" : "failed");
    bench.game.setRawReply("/lol-gameflow/v1/session", std::nullopt);
    bench.game.setPhase("ChampSelect");
    bench.game.setChampion(103);
    WaitingConsole input("Ahri\n", after);
    std::atomic<int> passes = 0;
    const auto patchesBefore = bench.patchBodies().size();
    // Three champion-select passes after the input has ended, the client goes away and the
    // watcher fails.
    EXPECT_TRUE(run(input, [&](std::chrono::seconds, const platform::StopSignal& quit) {
      for (int i = 0; i < 5000 && !input.ended; ++i) std::this_thread::sleep_for(1ms);
      EXPECT_FALSE(quit.raised());
      if (++passes == 3) bench.game.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, ""});
    }));
    EXPECT_TRUE(input.console.Ended());
    // The watcher went on with its passes; the bindings were sent once, as the client kept them.
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(bench.patchBodies().size(), patchesBefore + 1);
    EXPECT_NE(logged.find(" Error with user interface\n"), std::string::npos);
    EXPECT_NE(logged.find(" Background process quit\n"), std::string::npos);
    EXPECT_NE(printed.find("Key bindings saved\n"), std::string::npos);
  }
}

// The end-of-input key at a terminal does not end the console: the player is told, lines typed
// after it are read in the same turn, and a bad one ends the turn as usual.
TEST_F(TurnTest, TheEndOfInputKeyAtATerminalLeavesTheConsoleReading) {
  WaitingConsole input(
      "\x04"
      "Ahri\n\x04two words\n",
      WaitingConsole::After::Wait);
  bool notStopped = false;
  EXPECT_FALSE(run(input, [&](std::chrono::seconds, const platform::StopSignal& quit) {
    if (quit.waitFor(10s)) return;
    // The client goes away, so that the turn still ends.
    notStopped = true;
    bench.game.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, ""});
  }));
  EXPECT_FALSE(notStopped);
  EXPECT_FALSE(input.console.Ended());
  const std::string told = std::string(ui::kEndKeyTyped).append("\n");
  EXPECT_EQ(printed, testing::kConsoleBanner + told + "Key bindings saved\n" + told +
                         "No champion is named \"two words\"; nothing was saved.\n");
  EXPECT_NE(logged.find(" Error with user interface\n"), std::string::npos);
  EXPECT_EQ(logged.find("Background process quit"), std::string::npos);
}

}  // namespace
}  // namespace varlo
