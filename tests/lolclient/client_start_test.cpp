// The turn's first session request and a client that is still starting: its port refuses or
// resets connections for a few seconds after its process is listed.
#include "lolclient/client_start.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game_client_simulator.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::lolclient {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::seconds>;

constexpr char kFormat[] = "https://127.0.0.1:%s/";

// The port takes the place of %s in the format. The token defaults to the one the simulators here
// are started with, so a test passes another only to be refused.
std::shared_ptr<LoLClient> clientAt(int port, const std::string& token = "t0ken") {
  return NewLoLClient(token, kFormat, std::to_string(port));
}

// Time that goes by only in the waits, and in each try as long as `perTry`: the clock is read once
// before the first try and once after each.
struct FakeTime {
  // Added to the clock for each try after the first reading, which makes a slow refusal cost time
  // without really waiting.
  std::chrono::seconds perTry{0};
  std::chrono::steady_clock::time_point at{};
  // False until the clock has been read once. That first reading marks the start, before any try,
  // so it must not add the length of a try.
  bool started = false;
  Waits waits;
  // Starts as an empty function so that each wait can call it without a check.
  std::function<void()> onWait = [] {};

  Result<game::Game> session(const LoLClient& client) {
    return GetGameSessionOnceStarted(
        client,
        [this](std::chrono::seconds wait) {
          // Recorded before onWait runs, so a hook that looks at waits.size() already counts the
          // current wait. Returning true afterwards asks for another try.
          waits.push_back(wait);
          at += wait;
          onWait();
          return true;
        },
        [this] {
          if (started) at += perTry;
          started = true;
          return at;
        });
  }
};

TEST(ClientStartTest, AClientThatAnswersAtOnceGetsOneRequestAndNoWait) {
  sim::GameClientSimulator game("t0ken");
  game.setPhase("ChampSelect");
  FakeTime time;
  auto session = time.session(*clientAt(game.port()));
  ASSERT_TRUE(session.ok()) << session.error().text();
  EXPECT_EQ(game::GetPhase(*session), game::Phase_CHAMP_SELECT);
  EXPECT_TRUE(time.waits.empty());
  EXPECT_EQ(game.requests().size(), 1u);
}

TEST(ClientStartTest, RefusedConnectionsAreSentAgainEachSecondUntilThePortOpens) {
  // The dead port keeps the number reserved while connections to it are refused. It must be
  // released before the simulator can listen on the same number, which is why the hook resets it
  // first.
  auto dead = std::make_unique<testing::DeadPort>();
  const int port = dead->port();
  std::unique_ptr<sim::GameClientSimulator> game;
  FakeTime time;
  time.onWait = [&] {
    // The first four tries are refused, each followed by a wait. The port opens during the fourth
    // wait, so the fifth try gets through: four waits of one second, but only one request seen by
    // the simulator.
    if (time.waits.size() == 4) {  // the client starts listening on its port
      dead.reset();
      game = std::make_unique<sim::GameClientSimulator>("t0ken", port);
    }
  };
  auto session = time.session(*clientAt(port));
  ASSERT_TRUE(session.ok()) << session.error().text();
  EXPECT_EQ(time.waits, Waits(4, 1s));
  EXPECT_EQ(game->requests().size(), 1u);
}

TEST(ClientStartTest, APortThatNeverOpensFailsOnceThirtySecondsHaveGoneBy) {
  using Connections = testing::DeadPort::Connections;
  testing::DeadPort dead;
  testing::DeadPort resetting(Connections::reset);
  testing::DeadPort resettingAtOnce(Connections::resetAtOnce);
  testing::DeadPort closing(Connections::closed);
  struct Case {
    const char* name;
    int port;
    std::chrono::seconds perTry;
    std::size_t waits;
  };
  const std::vector<Case> cases = {
      {"refused at once", dead.port(), 0s, 30},
      {"reset in the TLS handshake", resetting.port(), 0s, 30},
      {"reset before the TLS handshake", resettingAtOnce.port(), 0s, 30},
      {"closed in the TLS handshake", closing.port(), 0s, 30},
      // As on Windows, where a refused connection takes a while: 11 tries in 32 seconds.
      {"refused after 2 s", dead.port(), 2s, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime time;
    time.perTry = c.perTry;
    auto session = time.session(*clientAt(c.port));
    ASSERT_FALSE(session.ok());
    EXPECT_TRUE(session.error().text().starts_with("Error performing GetGameSession request: "))
        << session.error().text();
    EXPECT_EQ(session.error().kind(), ErrorKind::connectionRefused);
    EXPECT_EQ(time.waits, Waits(c.waits, 1s));
  }
}

TEST(ClientStartTest, TriesEndWhenTheWaitSaysSo) {
  testing::DeadPort dead;
  int waits = 0;
  // The wait returns true for the first two calls and false for the third, which ends the tries.
  // No clock is passed here and the wait does not sleep. The caller gets the connection failure
  // itself, not a separate error for having stopped.
  auto session = GetGameSessionOnceStarted(*clientAt(dead.port()),
                                           [&](std::chrono::seconds) { return ++waits < 3; });
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().kind(), ErrorKind::connectionRefused);
  EXPECT_EQ(waits, 3);
}

TEST(ClientStartTest, OtherFailuresAreGivenAtOnce) {
  sim::GameClientSimulator game("t0ken");
  struct Case {
    const char* name;
    std::shared_ptr<LoLClient> client;
    std::string failure;
  };
  // Waiting would cure neither of these: the first client is listening and rejects the token, and
  // the second cannot even form a request from its port. An empty list of waits shows that there
  // was no second try.
  const std::vector<Case> cases = {
      {"refused credentials", clientAt(game.port(), "wrong"), "GetGameSession request refused: "},
      {"a port that is no number", NewLoLClient("t0ken", kFormat, "12a"),
       "Error creating GetGameSession request: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime time;
    auto session = time.session(*c.client);
    ASSERT_FALSE(session.ok());
    EXPECT_TRUE(session.error().text().starts_with(c.failure)) << session.error().text();
    EXPECT_TRUE(time.waits.empty());
  }
}

}  // namespace
}  // namespace varlo::lolclient
