#include "lolclient/event_socket.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game_client_simulator.hpp"
#include "lolclient/event_waits.hpp"
#include "lolclient/lolclient.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::lolclient {
namespace {

using namespace std::chrono_literals;
using Outcome = EventWait::Outcome;
using Type = ClientEvent::Type;

constexpr char kSocketClientAddress[] = "https://127.0.0.1:%s/";
constexpr char kSocketToken[] = "s0ck-et_7";
const std::string kPhaseUri = "/lol-gameflow/v1/gameflow-phase";
const std::string kSessionUri = "/lol-champ-select/v1/session";

TEST(EventMessageTest, SubscribesWithTheTopicAsAJsonString) {
  EXPECT_EQ(SubscribeMessage(kGameflowPhaseTopic),
            R"([5,"OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"])");
}

TEST(EventMessageTest, ReadsEventsAndIgnoresEverythingElse) {
  const std::string phase(kGameflowPhaseTopic);
  const struct {
    std::string message;
    std::optional<ClientEvent> event;
  } cases[] = {
      {R"([8,")" + phase + R"(",{"data":"ChampSelect","eventType":"Update","uri":")" + kPhaseUri +
           R"("}])",
       ClientEvent{phase, kPhaseUri, Type::Update}},
      {R"([8,"t",{"uri":"/a","eventType":"Create","data":{"myTeam":[]}}])",
       ClientEvent{"t", "/a", Type::Create}},
      {R"( [8.0,"t",{"data":null,"eventType":"Delete","uri":"/a","extra":1}] )",
       ClientEvent{"t", "/a", Type::Delete}},
      {R"([8,"t",{"eventType":"Update","uri":"/a"}])", ClientEvent{"t", "/a", Type::Update}},
      // Not events, or not whole ones.
      {R"([5,"t"])", std::nullopt},
      {R"([8,"t",{"data":1,"eventType":"Replace","uri":"/a"}])", std::nullopt},
      {R"([8,"t",{"data":1,"eventType":"update","uri":"/a"}])", std::nullopt},
      {R"([8,"t",{"data":1,"uri":"/a"}])", std::nullopt},
      {R"([8,"t",{"data":1,"eventType":"Update"}])", std::nullopt},
      {R"([8,"t",{"eventType":"Update","uri":7}])", std::nullopt},
      {R"([8,7,{"eventType":"Update","uri":"/a"}])", std::nullopt},
      {R"([8,"t",[]])", std::nullopt},
      {R"([8,"t"])", std::nullopt},
      {R"([8,"t",{"eventType":"Update","uri":"/a"},1])", std::nullopt},
      {R"([9,"t",{"eventType":"Update","uri":"/a"}])", std::nullopt},
      {R"({"eventType":"Update","uri":"/a"})", std::nullopt},
      {R"([8,"t",{"eventType":"Update","uri":"/a"}] [1])", std::nullopt},
      {R"([8,"t",{"eventType":"Update","uri":"/a")", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEventMessage(c.message), c.event) << c.message;
}

class EventSocketTest : public ::testing::Test {
 protected:
  sim::GameClientSimulator game{kSocketToken};
  std::shared_ptr<LoLClient> client =
      NewLoLClient(kSocketToken, kSocketClientAddress, std::to_string(game.port()));
  platform::StopSignal stop;

  // A socket that the simulator has seen subscribe to both topics, so that no change made
  // afterwards can come before the subscription.
  std::unique_ptr<EventSocket> open() {
    auto socket = client->OpenEventSocket();
    EXPECT_TRUE(socket.ok()) << socket.error().text();
    if (!socket) return nullptr;
    for (auto topic : {kGameflowPhaseTopic, kChampSelectSessionTopic}) {
      EXPECT_TRUE(game.eventSockets().waitForSubscriber(std::string(topic), 10s)) << topic;
    }
    return std::move(*socket);
  }

  std::vector<ClientEvent> events(EventSocket& socket, std::size_t count) {
    return testing::eventsUntil(socket, count, stop);
  }
};

TEST_F(EventSocketTest, GivesThePhaseAndSessionEventsOfAChampionSelect) {
  auto socket = open();
  ASSERT_TRUE(socket);
  const std::string phase(kGameflowPhaseTopic), session(kChampSelectSessionTopic);

  game.setPhase("ChampSelect");
  EXPECT_EQ(events(*socket, 2), (std::vector<ClientEvent>{{phase, kPhaseUri, Type::Update},
                                                          {session, kSessionUri, Type::Create}}));
  game.setChampion(103);  // the session changes; the phase does not
  EXPECT_EQ(events(*socket, 1), (std::vector<ClientEvent>{{session, kSessionUri, Type::Update}}));
  game.setInputSettings(game.inputSettings());  // a resource it did not subscribe to
  game.setPhase("InProgress");
  EXPECT_EQ(events(*socket, 2), (std::vector<ClientEvent>{{phase, kPhaseUri, Type::Update},
                                                          {session, kSessionUri, Type::Delete}}));
  EXPECT_EQ(socket->Wait(0ms, stop).outcome, Outcome::timedOut);
  EXPECT_FALSE(socket->Closed());
}

TEST_F(EventSocketTest, EventsOfAWalkArriveWhileNoOneWaitsAndComeAllAtOnce) {
  auto socket = open();
  ASSERT_TRUE(socket);
  game.runScript(sim::parseScript("0 ChampSelect 0\n0 ChampSelect 64\n0 Lobby 0\n"));
  // Five events: the phase, the session made, changed and deleted, the phase again.
  auto all = events(*socket, 5);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all.front().type, Type::Update);
  EXPECT_EQ(all.back().uri, kSessionUri);
  EXPECT_EQ(all.back().type, Type::Delete);
}

TEST_F(EventSocketTest, StopSignalEndsAWaitAtOnceAndComesBeforeEvents) {
  auto socket = open();
  ASSERT_TRUE(socket);
  std::thread raiser([this] { stop.raise(); });
  EXPECT_EQ(socket->Wait(std::chrono::milliseconds::max(), stop).outcome, Outcome::stopped);
  raiser.join();
  game.setPhase("ChampSelect");
  EXPECT_EQ(socket->Wait(10s, stop).outcome, Outcome::stopped);
  platform::StopSignal fresh;
  auto kept = socket->Wait(10s, fresh);
  EXPECT_EQ(kept.outcome, Outcome::events) << "the events were kept";
}

TEST_F(EventSocketTest, ASocketTheClientClosesIsSeenClosed) {
  for (bool abrupt : {false, true}) {
    auto socket = open();
    ASSERT_TRUE(socket);
    game.eventSockets().closeAll(abrupt);
    auto wait = socket->Wait(std::chrono::milliseconds::max(), stop);
    EXPECT_EQ(wait.outcome, Outcome::closed) << abrupt;
    EXPECT_TRUE(socket->Closed());
    EXPECT_EQ(socket->ClosedBecause(),
              abrupt ? "the server ended the WebSocket connection without a close frame"
                     : "the client closed the event socket");
    EXPECT_EQ(socket->Wait(10s, stop).outcome, Outcome::closed) << "and stays closed";
  }
  EXPECT_EQ(game.eventSockets().counts().opened, 2);
}

TEST_F(EventSocketTest, ClosingTheSocketEndsItsConnection) {
  auto socket = open();
  ASSERT_TRUE(socket);
  EXPECT_EQ(game.eventSockets().counts().open.size(), 1u);
  socket.reset();
  // The simulator's side ends once it has the close frame; its counts follow under its lock.
  for (int i = 0; i < 1000 && !game.eventSockets().counts().open.empty(); ++i) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(game.eventSockets().counts().open.empty());
}

TEST_F(EventSocketTest, ARefusedSocketIsAnErrorThatNamesTheStatusAndNotTheToken) {
  game.eventSockets().setRefusal(503);
  auto refused = client->OpenEventSocket();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "Error opening the event socket: WebSocket upgrade refused: 503 Service Unavailable");

  game.eventSockets().setRefusal(101);
  auto stranger = NewLoLClient("wrong", kSocketClientAddress, std::to_string(game.port()));
  auto unauthorized = stranger->OpenEventSocket();
  ASSERT_FALSE(unauthorized.ok());
  EXPECT_EQ(unauthorized.error().text(),
            "Error opening the event socket: WebSocket upgrade refused: 401 Unauthorized");
  EXPECT_EQ(unauthorized.error().text().find("wrong"), std::string::npos);
  EXPECT_EQ(game.eventSockets().counts().refused, 1);
  EXPECT_EQ(game.eventSockets().counts().opened, 0);
}

TEST(EventSocketRefusedTest, NothingListeningIsARefusedConnection) {
  testing::DeadPort dead;
  auto client = NewLoLClient(kSocketToken, kSocketClientAddress, std::to_string(dead.port()));
  auto socket = client->OpenEventSocket();
  ASSERT_FALSE(socket.ok());
  EXPECT_EQ(socket.error().kind(), ErrorKind::connectionRefused) << socket.error().text();
  EXPECT_TRUE(socket.error().text().starts_with("Error opening the event socket: "));
}

TEST_F(EventSocketTest, RequestsFromTwoThreadsGoOnBesideTheSocket) {
  auto socket = open();
  ASSERT_TRUE(socket);
  auto ask = [this] {
    for (int i = 0; i < 10; ++i) {
      EXPECT_TRUE(client->GetGameSession().ok());
      EXPECT_TRUE(client->GetKeyBindings().ok());
    }
  };
  std::thread console(ask);
  std::thread changes([this] {
    for (int i = 0; i < 10; ++i) game.setPhase(i % 2 ? "Lobby" : "ChampSelect");
  });
  ask();
  changes.join();
  console.join();
  // Ten phase changes, five into champion select and five out of it.
  EXPECT_EQ(events(*socket, 20).size(), 20u);
}

}  // namespace
}  // namespace varlo::lolclient
