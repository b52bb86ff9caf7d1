// The real program following the client's event socket: a lobby left alone costs nothing, a change
// is seen at once, a socket refused or closed gives the asking of a client without one and a socket
// again later, and a client that closes ends the turn at once. The mac kind finds the client
// through a stand-in listing, so these run beside other tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game_client_simulator.hpp"
#include "harness.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using testing::ChildProcess;
using Clock = std::chrono::steady_clock;

// Distinctive, so that a leak into any output is found.
const std::string kToken = "Events-SecretToken_8Qw2-neverShown";
const std::string kClosed = "The League of Legends client has closed.\n";
const char kSessionPath[] = "/lol-gameflow/v1/session";

class EventSocketEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (programFor(Kind::Mac).empty()) GTEST_SKIP() << "this build has no program of the mac kind";
    fs::create_directories(root.path() / "home/Documents/VarloData");
    fs::create_directories(root.path() / "bin");
    root.write("authority.pem", staticData.authorityPem());
    root.writeScript("bin/bash", "exec /bin/cat '" + (root.path() / "listing").string() + "'\n");
  }

  void TearDown() override { expectTokenKept(runs, kToken); }

  // The listing shows `client`, or none.
  void list(const GameClient* client) {
    root.write("listing", client ? macListing(kToken, client->port())
                                 : "81377 ttys001    0:00.00 grep LeagueClientUx\n");
  }

  // Starts Varlo with `client` listed and serving its event socket, and waits until Varlo follows
  // the client's events and has made its first pass.
  ChildProcess& startFollowing(GameClient& client) {
    client.setSocketStatus(101);
    list(&client);
    runs.push_back(std::make_unique<ChildProcess>(macKindRun(root.path(), staticData.port())));
    auto& varlo = *runs.back();
    EXPECT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);
    EXPECT_TRUE(eventually([&] { return client.followed() && client.count("GET", kSessionPath); }))
        << outputs(varlo);
    return varlo;
  }

  void writeSettings(const std::string& name, const std::string& content) {
    root.write("home/Documents/VarloData/" + name, content);
  }

  testing::ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

// A lobby left alone: after the first pass, no request and no new connection for 30 seconds
// (asking would have made three). Then the phase and the champion change: the patch comes at
// once, where asking would have waited up to 10 seconds.
TEST_F(EventSocketEndToEnd, ALobbyCostsNothingAndAChangeIsFollowedAtOnce) {
  GameClientInProcess client{kToken};
  writeSettings("ahri.json", R"({"GameEvents":{"evtCastSpell1":"[a]"}})");
  auto& varlo = startFollowing(client);
  ASSERT_FALSE(HasFailure());

  const auto asked = client.apiRequests().size();
  const auto connections = client.connections();
  std::this_thread::sleep_for(30s);
  EXPECT_EQ(client.apiRequests().size(), asked);
  EXPECT_EQ(client.connections(), connections);

  const auto changed = Clock::now();
  client.setChampion(103);
  client.setPhase("ChampSelect");
  ASSERT_TRUE(eventually([&] { return !client.patches().empty(); }, 10s)) << outputs(varlo);
  EXPECT_LT(Clock::now() - changed, 500ms);
  EXPECT_EQ(client.patches(), Texts{plainForm({{"evtCastSpell1", "[a]"}})});
  ASSERT_TRUE(varlo.waitForOut("Key bindings for Ahri applied\n", 10s)) << outputs(varlo);
  EXPECT_EQ(varlo.err(), "");
}

// A socket that the client refuses, or closes while it still answers: Varlo asks as without a
// socket (every second while a match is being found), opens the socket again 5 seconds later,
// and then asks no more. Nothing of it is logged, since the socket opened again.
class SocketLostEndToEnd : public EventSocketEndToEnd,
                           public ::testing::WithParamInterface<bool> {};

TEST_P(SocketLostEndToEnd, AsksLikeAClientWithoutASocketAndOpensItAgainLater) {
  const bool refused = GetParam();
  GameClientInProcess client{kToken};
  client.setPhase("Matchmaking");
  client.setSocketStatus(refused ? 503 : 101);
  list(&client);
  runs.push_back(std::make_unique<ChildProcess>(macKindRun(root.path(), staticData.port())));
  auto& varlo = *runs.back();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);
  if (!refused) {
    ASSERT_TRUE(eventually([&] { return client.followed(); })) << outputs(varlo);
    client.closeSockets(false);
  }

  const auto asked = client.count("GET", kSessionPath);
  ASSERT_TRUE(eventually([&] { return client.count("GET", kSessionPath) >= asked + 3; }, 10s))
      << outputs(varlo);
  EXPECT_FALSE(client.followed());
  if (refused) client.setSocketStatus(101);
  ASSERT_TRUE(eventually([&] { return client.followed(); }, 15s)) << outputs(varlo);

  std::this_thread::sleep_for(500ms);  // the pass that follows the opening
  const auto followed = client.apiRequests().size();
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(client.apiRequests().size(), followed);
  EXPECT_EQ(varlo.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Socket, SocketLostEndToEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "refused" : "closed"; });

// The client closes: its socket is cut, the pass that follows finds the client gone (its API
// fails at once, as a closed port does), and the player is told at once, where asking would have
// taken up to 10 seconds. (A simulator stopped here would leave the pass waiting for its
// request's time limit.)
TEST_F(EventSocketEndToEnd, TheClientClosingEndsTheTurnAtOnce) {
  GameClientInProcess client{kToken};
  auto& varlo = startFollowing(client);
  ASSERT_FALSE(HasFailure());

  list(nullptr);
  client.setRawReply(kSessionPath, sim::RawReply{200, "not a session"});
  const auto closing = Clock::now();
  client.closeSockets(true);
  ASSERT_TRUE(varlo.waitForOut(kClosed, 10s)) << outputs(varlo);
  EXPECT_LT(Clock::now() - closing, 2s);
  EXPECT_EQ(logTexts(varlo.err()), Texts{"Background process quit"});
}

// A Swiftplay match whose champion select lasts a second: the events alone make the passes (one
// or two as each phase begins, where asking makes one a second), and the champion picked in the
// lobby gets its keys in that second.
TEST_F(EventSocketEndToEnd, ASwiftplayChampionSelectOfASecondGetsItsKeysWithoutAsking) {
  GameClientInProcess client{kToken};
  writeSettings("lee sin.json", R"({"GameEvents":{"evtCastSpell1":"[F4]"}})");
  auto& varlo = startFollowing(client);
  ASSERT_FALSE(HasFailure());

  client.runScript(
      sim::parseScript("0.5 Lobby 0\n"
                       "4 Matchmaking 0\n"
                       "2 ReadyCheck 0\n"
                       "1 ChampSelect 64 skip\n"
                       "3 GameStart 64\n"));
  ASSERT_TRUE(varlo.waitForOut("Key bindings for Lee Sin applied\n", 20s)) << outputs(varlo);
  EXPECT_EQ(client.patches(), Texts{plainForm({{"evtCastSpell1", "[F4]"}})});
  std::map<std::string, int> asked;
  for (const auto& request : client.apiRequests()) {
    ++asked[request.state];
    if (request.method == "PATCH") {
      EXPECT_EQ(request.state, "ChampSelect");
    }
  }
  EXPECT_LE(asked["Matchmaking"], 2);
  EXPECT_LE(asked["ReadyCheck"], 2);
  EXPECT_EQ(varlo.err(), "");
}

}  // namespace
}  // namespace varlo::e2e
