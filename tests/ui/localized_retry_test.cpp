#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/champion_lists.hpp"
#include "support/child_process.hpp"
#include "support/workers.hpp"
#include "ui/ui.hpp"

namespace varlo::ui {
namespace {

using platform::InputByte;
using testing::kChampionSummaryPath;
using testing::kNoLocalNames;

// One line for the console to give, and what to do when the loop asks for it: by then the line
// before has been dealt with.
struct Step {
  std::function<void()> before;
  std::string line;
};

// A console that gives its steps' lines one by one, then ends.
class SteppedConsole {
 public:
  explicit SteppedConsole(std::vector<Step> steps) : steps_(std::move(steps)) {}
  Console console{[this](const platform::StopSignal&) -> Result<InputByte> {
    if (step_ < steps_.size() && at_ == 0) steps_[step_].before();
    if (step_ == steps_.size()) return InputByte{InputByte::Kind::End, 0};
    const std::string text = steps_[step_].line + "\n";
    const auto byte = static_cast<unsigned char>(text[at_]);
    if (++at_ == text.size()) {
      at_ = 0;
      ++step_;
    }
    return InputByte{InputByte::Kind::Byte, byte};
  }};

 private:
  std::vector<Step> steps_;
  std::size_t step_ = 0;
  std::size_t at_ = 0;
};

class LocalizedRetryTest : public ::testing::Test {
 protected:
  bool saved(const std::string& file) const {
    return std::filesystem::exists(std::filesystem::path(bench.store->path()) / file);
  }

  void forget(const std::string& file) const {
    std::filesystem::remove(std::filesystem::path(bench.store->path()) / file);
  }

  // Runs one turn's console loop over `steps`; gives what it logged.
  std::string run(std::vector<Step> steps) {
    SteppedConsole input(std::move(steps));
    auto loop = NewUI(*bench.client, champions, *bench.store, memory, input.console,
                      [this] { return now; });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loop.Loop(quit).ok());  // the input ended
    ::testing::internal::GetCapturedStdout();
    return ::testing::internal::GetCapturedStderr();
  }

  testing::WorkerBench bench;
  SessionMemory memory;
  datadragon::ChampionMap champions =
      datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  platform::StopSignal quit;
  std::chrono::steady_clock::time_point now{};
};

// A client still loading its game data fails to give its names, or gives none; the turn asks again
// at a later line that needs them, but not within ten seconds of the last failure.
TEST_F(LocalizedRetryTest, TheClientIsAskedAgainTenSecondsAfterAFailure) {
  using namespace std::chrono_literals;
  const std::vector<sim::RawReply> failures = {
      {503, R"({"errorCode":"RPC_ERROR","message":"not ready"})"},
      {200, "[]"},
      {200, R"([{"id":-1,"name":"없음"}])"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.body);
    bench.game.setChampionSummary(std::nullopt);
    bench.game.setRawReply(kChampionSummaryPath, failure);
    bench.game.clearRequests();
    const auto start = now;
    // Each step checks what the line before it did.
    const std::string err = run({
        {[] {}, "아리"},
        {[&] {
           EXPECT_EQ(bench.summaryRequests(), 1u);
           EXPECT_TRUE(saved("아리.json"));
           forget("아리.json");
           now = start + 9s + 999ms;
         },
         "아리"},
        {[&] {
           EXPECT_EQ(bench.summaryRequests(), 1u);  // within ten seconds: not asked
           EXPECT_TRUE(saved("아리.json"));
           now = start + 10s;
         },
         "아리"},
        {[&] {
           EXPECT_EQ(bench.summaryRequests(), 2u);  // failed again
           EXPECT_TRUE(saved("아리.json"));
           bench.game.setRawReply(kChampionSummaryPath, std::nullopt);
           bench.game.setChampionSummary(testing::koreanChampionSummary());
           now = start + 15s;
         },
         "Ahri"},  // the English names need no request
        {[&] {
           EXPECT_EQ(bench.summaryRequests(), 2u);
           now = start + 19s;
         },
         "아리"},
        {[&] {
           EXPECT_EQ(bench.summaryRequests(), 2u);  // nine seconds after the second failure
           now = start + 20s;
           forget("ahri.json");
         },
         "아리"},
        {[&] {
           EXPECT_EQ(bench.summaryRequests(), 3u);
           EXPECT_TRUE(saved("ahri.json"));
           now = start + 60s;
         },
         "리 신"},  // several words, found by the names kept
    });
    EXPECT_EQ(bench.summaryRequests(), 3u);
    EXPECT_TRUE(saved("lee sin.json"));
    EXPECT_EQ(testing::countOf(err, testing::kNoLocalNames), 2u);  // once per failure
    now = start + 1h;
  }
}

// The wait outlives the turn, as the session cycle keeps it for the same client: a line that ends
// the turn does not make the next turn's first unknown word ask again at once.
TEST_F(LocalizedRetryTest, TheWaitGoesOnInTheNextTurn) {
  using namespace std::chrono_literals;
  bench.game.setChampionSummary(std::nullopt);  // answered with 404
  const auto turn = [&] { return testing::countOf(run({{[] {}, "foo bar"}}), kNoLocalNames); };
  EXPECT_EQ(turn(), 1u);
  now += 2s;
  EXPECT_EQ(turn(), 0u);
  EXPECT_EQ(bench.summaryRequests(), 1u);
  now += 8s;
  EXPECT_EQ(turn(), 1u);
  EXPECT_EQ(bench.summaryRequests(), 2u);
  // A turn that finds another client asks it at once.
  memory.ForgetNamesFailure();
  EXPECT_EQ(turn(), 1u);
  EXPECT_EQ(bench.summaryRequests(), 3u);
}

}  // namespace
}  // namespace varlo::ui
