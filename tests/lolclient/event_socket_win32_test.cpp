// The Windows event socket (WinHTTP's WebSocket functions) against the game-client simulator,
// which scripts/test-windows runs on the Linux side and names in VARLO_TEST_EVENT_CLIENT: its API
// port, its control port and its token, separated by blanks.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "lolclient/event_waits.hpp"
#include "lolclient/lolclient.hpp"

namespace varlo::lolclient {
namespace {

using namespace std::chrono_literals;
using Outcome = EventWait::Outcome;

class WindowsEventSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* named = std::getenv("VARLO_TEST_EVENT_CLIENT");
    if (!named) GTEST_SKIP() << "VARLO_TEST_EVENT_CLIENT is not set";
    std::istringstream(named) >> port >> controlPort >> token;
    client = NewLoLClient(token, "https://127.0.0.1:%s/", port);
  }

  // A control request to the simulator, over plain HTTP.
  platform::HttpResponse control(const char* method, const std::string& path,
                                 std::optional<std::string> body = std::nullopt) {
    auto request =
        platform::newHttpRequest(method, "http://127.0.0.1:" + controlPort + path, std::move(body));
    EXPECT_TRUE(request.ok());
    auto response = http.send(*request);
    EXPECT_TRUE(response.ok()) << response.error().text();
    return response ? *response : platform::HttpResponse{};
  }

  // Waits until the simulator's open sockets are `open` (the JSON of their topics).
  void awaitSockets(const std::string& open) {
    std::string seen;
    for (int i = 0; i < 500; ++i) {
      seen = control("GET", "/control/sockets").body;
      if (seen.ends_with("\"open\":" + open + "}")) return;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "the simulator's sockets: " << seen;
  }

  std::unique_ptr<EventSocket> open() {
    auto socket = client->OpenEventSocket();
    EXPECT_TRUE(socket.ok()) << socket.error().text();
    if (!socket) return nullptr;
    awaitSockets(R"([["OnJsonApiEvent_lol-champ-select_v1_session",)"
                 R"("OnJsonApiEvent_lol-gameflow_v1_gameflow-phase"]])");
    return std::move(*socket);
  }

  std::vector<ClientEvent> events(EventSocket& socket, std::size_t count) {
    return testing::eventsUntil(socket, count, stop);
  }

  std::string port, controlPort, token;
  std::shared_ptr<LoLClient> client;
  platform::HttpClient http{[] {
    platform::HttpSettings settings;
    settings.useProxy = false;
    return settings;
  }()};
  platform::StopSignal stop;
};

TEST_F(WindowsEventSocketTest, ReceivesTheEventsOfAPhaseChangeAndSeesTheSocketClosed) {
  control("PUT", "/control/phase", "Lobby");
  for (const char* close : {"/control/close-sockets", "/control/close-sockets?abrupt=1"}) {
    auto socket = open();
    ASSERT_TRUE(socket);
    control("PUT", "/control/phase", "ChampSelect");
    const auto entered = events(*socket, 2);
    ASSERT_EQ(entered.size(), 2u);
    EXPECT_EQ(entered[0],
              (ClientEvent{std::string(kGameflowPhaseTopic), "/lol-gameflow/v1/gameflow-phase",
                           ClientEvent::Type::Update}));
    EXPECT_EQ(entered[1], (ClientEvent{std::string(kChampSelectSessionTopic),
                                       "/lol-champ-select/v1/session", ClientEvent::Type::Create}));
    control("PUT", "/control/phase", "Lobby");
    const auto left = events(*socket, 2);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].type, ClientEvent::Type::Delete);

    control("POST", close, "");
    EXPECT_EQ(socket->Wait(10s, stop).outcome, Outcome::closed) << close;
    EXPECT_TRUE(socket->Closed());
    awaitSockets("[]");
  }
}

TEST_F(WindowsEventSocketTest, ARefusedSocketAndAWrongTokenAreErrorsThatNameTheStatus) {
  control("PUT", "/control/socket-status", "503");
  auto refused = client->OpenEventSocket();
  control("PUT", "/control/socket-status", "101");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "Error opening the event socket: WebSocket upgrade refused: 503 Service Unavailable");

  auto stranger = NewLoLClient("wrong", "https://127.0.0.1:%s/", port);
  auto unauthorized = stranger->OpenEventSocket();
  ASSERT_FALSE(unauthorized.ok());
  EXPECT_EQ(unauthorized.error().text(),
            "Error opening the event socket: WebSocket upgrade refused: 401 Unauthorized");
}

TEST_F(WindowsEventSocketTest, ClosingItEndsItsConnectionAtOnce) {
  auto socket = open();
  ASSERT_TRUE(socket);
  std::thread waiter([&] {
    EXPECT_EQ(socket->Wait(std::chrono::milliseconds::max(), stop).outcome, Outcome::stopped);
  });
  stop.raise();
  waiter.join();
  socket.reset();
  awaitSockets("[]");
}

}  // namespace
}  // namespace varlo::lolclient
