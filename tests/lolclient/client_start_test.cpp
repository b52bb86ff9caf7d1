// The turn's first session request and a client that is still starting: its port refuses or
// resets connections for a few seconds after its process is listed.
#include "lolclient/client_start.hpp"

#include <gtest/gtest.h>

#include <chrono>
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

std::shared_ptr<LoLClient> clientAt(int port, const std::string& token = "t0ken") {
  return NewLoLClient(token, kFormat, std::to_string(port));
}

TEST(ClientStartTest, AClientThatAnswersAtOnceGetsOneRequestAndNoWait) {
  sim::GameClientSimulator game("t0ken");
  game.setPhase("ChampSelect");
  Waits waits;
  auto session = GetGameSessionOnceStarted(*clientAt(game.port()), [&](std::chrono::seconds s) {
    waits.push_back(s);
    return true;
  });
  ASSERT_TRUE(session.ok()) << session.error().text();
  EXPECT_EQ(game::GetPhase(*session), game::Phase_CHAMP_SELECT);
  EXPECT_TRUE(waits.empty());
  EXPECT_EQ(game.requests().size(), 1u);
}

TEST(ClientStartTest, RefusedConnectionsAreSentAgainEachSecondUntilThePortOpens) {
  auto dead = std::make_unique<testing::DeadPort>();
  const int port = dead->port();
  std::unique_ptr<sim::GameClientSimulator> game;
  Waits waits;
  auto session = GetGameSessionOnceStarted(*clientAt(port), [&](std::chrono::seconds s) {
    waits.push_back(s);
    if (waits.size() == 4) {  // the client starts listening on its port
      dead.reset();
      game = std::make_unique<sim::GameClientSimulator>("t0ken", port);
    }
    return true;
  });
  ASSERT_TRUE(session.ok()) << session.error().text();
  EXPECT_EQ(waits, Waits(4, 1s));
  EXPECT_EQ(game->requests().size(), 1u);
}

TEST(ClientStartTest, APortThatNeverOpensFailsAfterThirtySecondsOfWaits) {
  testing::DeadPort dead;
  testing::DeadPort resetting(testing::DeadPort::Connections::reset);
  for (int port : {dead.port(), resetting.port()}) {
    SCOPED_TRACE(port == dead.port() ? "refused" : "reset");
    Waits waits;
    auto session = GetGameSessionOnceStarted(*clientAt(port), [&](std::chrono::seconds s) {
      waits.push_back(s);
      return true;
    });
    ASSERT_FALSE(session.ok());
    EXPECT_TRUE(session.error().text().starts_with("Error performing GetGameSession request: "))
        << session.error().text();
    EXPECT_EQ(session.error().kind(), ErrorKind::connectionRefused);
    EXPECT_EQ(waits, Waits(30, 1s));
  }
}

TEST(ClientStartTest, TriesEndWhenTheWaitSaysSo) {
  testing::DeadPort dead;
  int waits = 0;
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
  const std::vector<Case> cases = {
      {"refused credentials", clientAt(game.port(), "wrong"), "GetGameSession request refused: "},
      {"a port that is no number", NewLoLClient("t0ken", kFormat, "12a"),
       "Error creating GetGameSession request: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int waits = 0;
    auto session = GetGameSessionOnceStarted(*c.client, [&](std::chrono::seconds) {
      ++waits;
      return true;
    });
    ASSERT_FALSE(session.ok());
    EXPECT_TRUE(session.error().text().starts_with(c.failure)) << session.error().text();
    EXPECT_EQ(waits, 0);
  }
}

}  // namespace
}  // namespace varlo::lolclient
