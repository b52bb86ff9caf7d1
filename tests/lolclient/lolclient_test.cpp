#include "lolclient/lolclient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "game_client_simulator.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::lolclient {
namespace {

using namespace std::chrono_literals;

constexpr char kClientAddress[] = "https://127.0.0.1:%s/";
// What the client answers where it has nothing to give.
const std::string kNotFound = R"({"errorCode":"RPC_ERROR","httpStatus":404,"message":"Not found"})";

class LoLClientTest : public ::testing::Test {
 protected:
  sim::GameClientSimulator game{"t0k-en_1"};
  std::shared_ptr<LoLClient> client =
      NewLoLClient("t0k-en_1", kClientAddress, std::to_string(game.port()));

  // The reply stays in force for its path until another one replaces it, so a test can set several
  // in turn and read after each.
  void reply(const std::string& path, int status, const std::string& body) {
    game.setRawReply(path, sim::RawReply{status, body});
  }
};

// One leftover byte gives two characters and "==", two give three characters and "=". The last
// case has bytes above 127, which must be taken as unsigned: FF FE splits into 63, 63 and 56, that
// is "/", "/" and "4". It also tells the standard alphabet from the URL-safe one, which has "_"
// for 63.
TEST(Base64Test, EncodesWithPadding) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"riot:", "cmlvdDo="},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64(in), out) << in;
}

TEST_F(LoLClientTest, EveryRequestGoesToItsPathWithOneBasicAuthorization) {
  ASSERT_TRUE(client->GetGameSession().ok());
  ASSERT_TRUE(client->GetLockedChampion().ok());
  auto bindings = client->GetKeyBindings();
  ASSERT_TRUE(bindings.ok()) << bindings.error().text();
  ASSERT_TRUE(client->PatchKeyBindings(*bindings).ok());

  auto requests = game.requests();
  ASSERT_EQ(requests.size(), 4u);
  // In the order of the four calls above, as the loop compares by position.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GET", "/lol-gameflow/v1/session"},
      {"GET", "/lol-champ-select/v1/current-champion"},
      {"GET", "/lol-game-settings/v1/input-settings"},
      {"PATCH", "/lol-game-settings/v1/input-settings"},
  };
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, expected[i].first);
    EXPECT_EQ(requests[i].path, expected[i].second);
    std::vector<std::string> names;
    int authorizations = 0;
    for (const auto& [name, value] : requests[i].headers) {
      names.push_back(name);
      if (name == "Authorization") {
        ++authorizations;
        EXPECT_EQ(value, "Basic " + base64("riot:t0k-en_1"));
      }
    }
    EXPECT_EQ(authorizations, 1);
    // Nothing beyond these three may be sent, so headers that HTTP libraries often add by
    // themselves, such as User-Agent or Accept, make this fail.
    for (const auto& name : names) {
      EXPECT_TRUE(name == "Authorization" || name == "Host" || name == "Content-Length") << name;
    }
  }
  EXPECT_EQ(client->url(), "https://127.0.0.1:" + std::to_string(game.port()) + "/");
}

TEST_F(LoLClientTest, ReadsTheChampionNumber) {
  struct Case {
    std::string body;
    std::optional<std::int64_t> number;  // nullopt: the reading fails
  };
  // An empty optional means failure. null reads as 0, and text after the number is ignored only
  // when it is set apart: " \n17 x" gives 17 but "17x" fails. A fraction or exponent is refused
  // even where the value is whole, as in 17.0. One more than INT64_MAX fails instead of wrapping
  // round.
  const std::vector<Case> cases = {
      {"17", 17},   {"-1", -1},      {"null", 0},
      {"0", 0},     {" \n17 x", 17}, {"9223372036854775807", INT64_MAX},
      {"17.0", {}}, {"1.7e1", {}},   {"\"17\"", {}},
      {"17x", {}},  {"", {}},        {"true", {}},
      {"{}", {}},   {"[17]", {}},    {"9223372036854775808", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    reply("/lol-champ-select/v1/current-champion", 200, c.body);
    auto number = client->GetLockedChampion();
    if (c.number) {
      ASSERT_TRUE(number.ok()) << number.error().text();
      EXPECT_EQ(*number, *c.number);
    } else {
      ASSERT_FALSE(number.ok());
      EXPECT_TRUE(number.error().text().starts_with(
          "Error champion number from GetCurrentChampion response: "));
    }
  }
}

TEST_F(LoLClientTest, ReadsBodiesWhateverTheStatus) {
  reply("/lol-gameflow/v1/session", 404, R"({"errorCode":"RPC_ERROR","httpStatus":404})");
  auto session = client->GetGameSession();
  ASSERT_TRUE(session.ok()) << session.error().text();
  EXPECT_EQ(game::GetPhase(*session), game::Phase_NO_GAME);

  reply("/lol-gameflow/v1/session", 200, "");
  session = client->GetGameSession();
  ASSERT_FALSE(session.ok());
  EXPECT_TRUE(session.error().text().starts_with(
      "Error decoding Game object from GetGameSession response: "));

  reply("/lol-game-settings/v1/input-settings", 500,
        R"({"GameEvents":{"evtCastSpell1":"[q]"}} trailing)");
  auto bindings = client->GetKeyBindings();
  ASSERT_TRUE(bindings.ok()) << bindings.error().text();
  EXPECT_EQ(bindings->GameEvents.Cast1.text, "[q]");

  reply("/lol-game-settings/v1/input-settings", 200, R"({"GameEvents":{"evtCastSpell1":"q"}})");
  bindings = client->GetKeyBindings();
  ASSERT_FALSE(bindings.ok());
  EXPECT_EQ(bindings.error().text(),
            "Error decoding KeyBindings object from GetGameSettings response: Binding not in "
            "expected format: \"q\"");

  // An error reply holds no bindings: read as a document, it would wipe the player's.
  reply("/lol-game-settings/v1/input-settings", 404, kNotFound);
  bindings = client->GetKeyBindings();
  ASSERT_FALSE(bindings.ok());
  EXPECT_EQ(bindings.error().text(),
            "Error decoding KeyBindings object from GetGameSettings response: the input settings "
            "hold no GameEvents object");
}

TEST_F(LoLClientTest, ChampionRequestAnswered404MeansNothingIsLocked) {
  // With 404 the body is not looked at: an error object, nothing at all and even a valid 17 give
  // 0, the number that stands for no locked champion.
  for (const std::string& body : {kNotFound, std::string(), std::string("17")}) {
    reply("/lol-champ-select/v1/current-champion", 404, body);
    auto number = client->GetLockedChampion();
    ASSERT_TRUE(number.ok()) << body << ": " << number.error().text();
    EXPECT_EQ(*number, 0) << body;
  }
  // Other statuses are read as ever.
  reply("/lol-champ-select/v1/current-champion", 500, kNotFound);
  // This fails because of its body, an object where a number is expected, not because of the 500.
  // The 202 below with a plain number is accepted.
  EXPECT_FALSE(client->GetLockedChampion().ok());
  reply("/lol-champ-select/v1/current-champion", 202, "17");
  EXPECT_EQ(*client->GetLockedChampion(), 17);
}

TEST_F(LoLClientTest, SessionRequestWithRefusedCredentialsFails) {
  auto wrongToken = NewLoLClient("not-the-token", kClientAddress, std::to_string(game.port()));
  auto session = wrongToken->GetGameSession();
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().text(), "GetGameSession request refused: 401 Unauthorized");

  reply("/lol-gameflow/v1/session", 403, R"({"errorCode":"RPC_ERROR","httpStatus":403})");
  session = client->GetGameSession();
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().text(), "GetGameSession request refused: 403 Forbidden");
}

TEST_F(LoLClientTest, PatchSucceedsOnlyOn200) {
  auto bindings = client->GetKeyBindings();
  ASSERT_TRUE(bindings.ok());
  // HTTP counts 204 as a success, but the client accepts nothing except 200 for a patch.
  game.setPatchStatus(204);
  auto refused = client->PatchKeyBindings(*bindings);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "PatchKeyBindings response code is not 200: 204 No Content");

  game.setPatchStatus(200);
  EXPECT_TRUE(client->PatchKeyBindings(*bindings).ok());
  // The last recorded body must equal this text byte for byte, so the patch sends the bindings in
  // exactly the form that MarshalJSON(false) gives.
  auto plain = bindings->MarshalJSON(false);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(game.requests().back().body, *plain);
}

TEST(LoLClientConnectionTest, FailuresNameTheirRequestAndLeaveTheClientUsable) {
  testing::DeadPort dead;
  auto client = NewLoLClient("token", kClientAddress, std::to_string(dead.port()));
  auto session = client->GetGameSession();
  ASSERT_FALSE(session.ok());
  EXPECT_TRUE(session.error().text().starts_with("Error performing GetGameSession request: "));
  auto champion = client->GetLockedChampion();
  ASSERT_FALSE(champion.ok());
  EXPECT_TRUE(champion.error().text().starts_with("Error performing GetCurrentChampion request: "));
  EXPECT_FALSE(client->GetKeyBindings().ok());

  auto badPort = NewLoLClient("token", kClientAddress, "12a");
  auto created = badPort->PatchKeyBindings({});
  ASSERT_FALSE(created.ok());
  EXPECT_TRUE(created.error().text().starts_with("Error creating PatchKeyBindings request: "));
  auto read = badPort->GetKeyBindings();
  ASSERT_FALSE(read.ok());
  EXPECT_TRUE(read.error().text().starts_with("Error creating GetKeyBindings request: "));
}

TEST_F(LoLClientTest, ReadGoesOutWhileAPatchIsInFlight) {
  auto bindings = client->GetKeyBindings();
  ASSERT_TRUE(bindings.ok());
  // Far longer than the test should take: the simulator holds its answer to the patch until the
  // delay is over or the test releases it.
  game.setPatchDelay(10s);
  // The async policy forces a thread of its own. A deferred call would not run until get(), and no
  // patch would be in flight during the read.
  auto patch = std::async(std::launch::async, [&] { return client->PatchKeyBindings(*bindings); });
  // Wait until the simulator holds the patch, then read from this thread.
  for (int i = 0; i < 500 && game.requests().size() < 2; ++i) std::this_thread::sleep_for(2ms);
  auto started = std::chrono::steady_clock::now();
  auto read = client->GetKeyBindings();
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(read.ok());
  // If the client sent one request at a time, the read would have to sit out the patch's 10 s.
  // Five seconds leaves room for a slow machine and still tells the two apart.
  EXPECT_LT(took, 5s);
  // The patch is still unanswered after the read has finished, which proves that the two
  // overlapped. Releasing it then spares the rest of the delay.
  EXPECT_EQ(patch.wait_for(0s), std::future_status::timeout);
  game.releaseHeldPatches();
  EXPECT_TRUE(patch.get().ok());
}

}  // namespace
}  // namespace varlo::lolclient
