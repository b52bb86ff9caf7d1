#include "background/pacing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace varlo::background {
namespace {

using namespace std::chrono_literals;
using Outcome = lolclient::EventWait::Outcome;
using Clock = std::chrono::steady_clock;
using Trace = std::vector<std::string>;

constexpr char kClosedLine[] =
    "The client's event socket closed; Varlo asks the client for changes until it opens again";

// What the client does next on its event socket: after `after`, counted from the wait that is
// under way, an event comes or the socket closes.
struct Happening {
  std::chrono::milliseconds after;
  Outcome outcome = Outcome::events;
};

// The pacer's waits, run on a clock of the test's own that only they move: asking's waits, the
// socket's waits and its openings are written in `trace` with the second at which they came.
class PacingTest : public ::testing::Test {
 protected:
  class ScriptedEvents : public ClientEvents {
   public:
    explicit ScriptedEvents(PacingTest& test) : test_(test) {}
    lolclient::EventWait Wait(std::chrono::milliseconds timeout,
                              const platform::StopSignal&) override {
      auto& happenings = test_.happenings;
      test_.note(timeout == std::chrono::milliseconds::max()
                     ? "listen"
                     : "listen " + std::to_string(timeout.count()) + "ms");
      if (happenings.empty()) {
        if (timeout == std::chrono::milliseconds::max()) {
          test_.quit.raise();  // nothing more will happen
          return {Outcome::stopped, {}};
        }
        test_.now += timeout;
        return {Outcome::timedOut, {}};
      }
      auto& next = happenings.front();
      if (next.after >= timeout) {
        test_.now += timeout;
        next.after -= timeout;
        return {Outcome::timedOut, {}};
      }
      test_.now += next.after;
      const auto outcome = next.outcome;
      happenings.pop_front();
      if (outcome != Outcome::events) return {outcome, {}};
      return {Outcome::events,
              {{"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase", "/lol-gameflow/v1/gameflow-phase",
                lolclient::ClientEvent::Type::Update}}};
    }

   private:
    PacingTest& test_;
  };

  // `opens` says, one opening after another, whether the socket opens.
  Pacer pacer(std::deque<bool> opens) {
    opening = std::move(opens);
    return Pacer(Pacing(
        [this](std::chrono::seconds duration, const platform::StopSignal&) {
          note("ask " + std::to_string(duration.count()) + "s");
          now += duration;
        },
        [this]() -> Result<std::unique_ptr<ClientEvents>> {
          const bool opens = !opening.empty() && opening.front();
          if (!opening.empty()) opening.pop_front();
          note(opens ? "open" : "open refused");
          if (!opens) return Error("the socket was refused", ErrorKind::connectionRefused);
          return std::unique_ptr<ClientEvents>(std::make_unique<ScriptedEvents>(*this));
        },
        [this] { return now; }));
  }

  void note(const std::string& what) {
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    trace.push_back(std::to_string(at) + ": " + what);
  }

  // Runs `waits` of the pacer one after another, as passes that find champion select or not.
  std::string run(Pacer& paced, const std::vector<bool>& waits, std::chrono::seconds asking) {
    ::testing::internal::CaptureStderr();
    for (bool champSelect : waits) {
      if (quit.raised()) break;
      paced.Wait(asking, champSelect, quit);
      if (!quit.raised()) note("pass");
    }
    return ::testing::internal::GetCapturedStderr();
  }

  const Clock::time_point start{};
  Clock::time_point now = start;
  std::deque<bool> opening;
  std::deque<Happening> happenings;
  platform::StopSignal quit;
  Trace trace;
};

// Outside champion select the socket's events alone make passes: the first at once, and the
// events that follow within 100 ms of it one more, at the end of those 100 ms.
TEST_F(PacingTest, OutsideChampionSelectOnlyEventsMakePasses) {
  auto paced = pacer({true});
  paced.Open();
  happenings = {{60s}, {30ms}, {40ms}, {2s}};
  EXPECT_EQ(run(paced, {false, false, false, false, false}, 10s), "");
  EXPECT_EQ(trace, (Trace{"0: open", "0: listen", "60000: pass",  // the first event: at once
                          "60000: listen 100ms", "60030: listen 70ms", "60070: listen 30ms",
                          "60100: pass",  // the two within 100 ms of it: one more pass
                          "60100: listen 100ms", "60200: listen", "62070: pass",
                          "62070: listen 100ms", "62170: listen"}));
}

// In champion select the watcher asks every second, whatever events come; the stop signal or the
// socket closing ends the wait at once.
TEST_F(PacingTest, InChampionSelectEveryPassIsASecondApartAndAClosingEndsTheWait) {
  auto paced = pacer({true});
  paced.Open();
  happenings = {{200ms}, {300ms}, {1700ms}, {400ms, Outcome::closed}};
  EXPECT_EQ(run(paced, {true, true, true}, 1s), "");
  EXPECT_EQ(trace, (Trace{"0: open", "0: listen 1000ms", "200: listen 800ms", "500: listen 500ms",
                          "1000: pass", "1000: listen 1000ms", "2000: pass", "2000: listen 1000ms",
                          "2200: listen 800ms", "2600: pass"}));
}

// A socket refused (as a client that has just started refuses it) or closed is opened again after
// 5, 10, 20, then every 60 seconds, whatever asking's waits; meanwhile the watcher asks as
// without a socket. The refusals are not logged.
TEST_F(PacingTest, ARefusedSocketIsOpenedAgainAfterFiveTenTwentyThenEverySixtySeconds) {
  for (const auto asking : {10s, 1s}) {
    SCOPED_TRACE(asking.count());
    trace.clear();
    now = start;
    auto paced = pacer({false, false, false, false, false, false});
    paced.Open();
    EXPECT_EQ(run(paced, std::vector<bool>(200 / asking.count(), false), asking), "");
    Trace openings;
    for (const auto& line : trace) {
      if (line.ends_with("open refused")) openings.push_back(line);
    }
    EXPECT_EQ(openings,
              (Trace{"0: open refused", "5000: open refused", "15000: open refused",
                     "35000: open refused", "95000: open refused", "155000: open refused"}));
    // Asking's cadence goes on between the openings.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "10000: pass"), 1);
  }
}

// The pass after an opening comes at once, since the socket says nothing of what changed while
// it was closed; from then on only events make passes.
TEST_F(PacingTest, AnOpeningMakesAPassAtOnceThenEventsAlone) {
  auto paced = pacer({false, true});
  paced.Open();
  EXPECT_EQ(run(paced, {false, false}, 10s), "");
  EXPECT_EQ(trace,
            (Trace{"0: open refused", "0: ask 5s", "5000: open", "5000: pass", "5000: listen"}));
}

// A socket that closes while the client still answers is opened again from 5 seconds on, the
// watcher asking meanwhile; when it cannot be opened again, that is logged, once a turn.
TEST_F(PacingTest, AClosedSocketIsOpenedAgainAndLoggedOnceATurnWhenItStaysClosed) {
  auto paced = pacer({true, false, true, false, true});
  paced.Open();
  happenings = {{3s, Outcome::closed}, {2s, Outcome::closed}};
  const std::string logged = run(paced, {false, false, false, false, false, false, false}, 10s);
  ASSERT_NE(logged.find(kClosedLine), std::string::npos) << logged;
  EXPECT_EQ(logged.find(kClosedLine), logged.rfind(kClosedLine)) << logged;
  EXPECT_EQ(trace, (Trace{"0: open",       "0: listen",           "3000: pass",
                          "3000: ask 5s",  "8000: open refused",  "8000: ask 5s",
                          "13000: pass",   "13000: ask 5s",       "18000: open",
                          "18000: pass",   "18000: listen",       "20000: pass",
                          "20000: ask 5s", "25000: open refused", "25000: ask 5s",
                          "30000: pass",   "30000: ask 5s",       "35000: open",
                          "35000: pass",   "35000: listen"}));
}

// A socket opened again at once after it closed is not logged.
TEST_F(PacingTest, ASocketOpenedAgainAfterItClosedIsNotLogged) {
  auto paced = pacer({true, true});
  paced.Open();
  happenings = {{3s, Outcome::closed}};
  EXPECT_EQ(run(paced, {false, false, false}, 10s), "");
  EXPECT_EQ(trace, (Trace{"0: open", "0: listen", "3000: pass", "3000: ask 5s", "8000: open",
                          "8000: pass", "8000: listen"}));
}

// A socket that closes because the client has gone: the pass that follows fails and the turn
// ends, with nothing logged of the socket.
TEST_F(PacingTest, AClosingThatEndsTheTurnIsNotLogged) {
  ::testing::internal::CaptureStderr();
  {
    auto paced = pacer({true});
    paced.Open();
    happenings = {{1s, Outcome::closed}};
    paced.Wait(10s, false, quit);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(trace, (Trace{"0: open", "0: listen"}));
}

// Without an opener the watcher only asks, as `asking` says.
TEST_F(PacingTest, WithoutAnOpenerTheWatcherOnlyAsks) {
  Pacer paced(Pacing([this](std::chrono::seconds duration, const platform::StopSignal&) {
    note("ask " + std::to_string(duration.count()) + "s");
    now += duration;
  }));
  paced.Open();
  EXPECT_FALSE(paced.Following());
  EXPECT_EQ(run(paced, {false, true}, 10s), "");
  EXPECT_EQ(trace, (Trace{"0: ask 10s", "10000: pass", "10000: ask 10s", "20000: pass"}));
}

}  // namespace
}  // namespace varlo::background
