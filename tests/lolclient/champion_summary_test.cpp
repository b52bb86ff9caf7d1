// The client's champion list in the player's language.
#include "lolclient/champion_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_client_simulator.hpp"
#include "lolclient/lolclient.hpp"
#include "support/champion_lists.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::lolclient {
namespace {

// Used both to check the recorded request and to choose which reply the simulator overrides, so
// both tests rely on the same path.
constexpr char kSummaryPath[] = "/lol-game-data/assets/v1/champion-summary.json";

// The champions as "id name" texts, in order.
std::vector<std::string> listed(const std::vector<LocalizedChampion>& champions) {
  // Joining number and name lets one vector comparison check the count, the order, the numbers and
  // the names together, and a failed check prints readable texts.
  std::vector<std::string> texts;
  for (const auto& c : champions) texts.push_back(std::to_string(c.id) + " " + c.name);
  return texts;
}

TEST(ReadChampionSummary, TakesTheElementsWithANumberAndANameAndPassesOverTheRest) {
  struct Case {
    std::string body;
    std::vector<std::string> champions;
  };
  // The number -1 is kept like any other. Text after the closing bracket is ignored, members may
  // come in either order, and 1.03e2 counts because it is the whole number 103, while 10.5 does
  // not. Member names are case-sensitive: of the two Lee Sin elements only the lower-case one is
  // listed.
  const std::vector<Case> cases = {
      {"[]", {}},
      {R"([{"id":-1,"name":"None"},{"id":103,"name":"아리","alias":"Ahri"}] trailing)",
       {"-1 None", "103 아리"}},
      {R"([{"name":"Ahri","id":1.03e2}])", {"103 Ahri"}},
      // Elements that are no champion: wrong kinds, missing members, fractions, huge numbers.
      {R"([1,"x",null,[],{},{"id":"103","name":"Ahri"},{"id":103,"name":null},{"id":103},)"
       R"({"name":"Ahri"},{"id":10.5,"name":"Ahri"},{"id":1e300,"name":"Ahri"},)"
       R"({"ID":64,"Name":"Lee Sin"},{"id":64,"name":"Lee Sin"}])",
       {"64 Lee Sin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto read = ReadChampionSummary(c.body);
    ASSERT_TRUE(read.ok()) << read.error().text();
    EXPECT_EQ(listed(*read), c.champions);
  }
  // An unfit element is merely passed over, but a body that is not an array, or is cut off inside
  // one as "[{" is, fails the whole reading. An empty array still succeeds with no champions.
  for (const char* body : {"", "{}", "null", R"({"data":[]})", "[{", "<html>busy</html>"}) {
    SCOPED_TRACE(body);
    EXPECT_FALSE(ReadChampionSummary(body).ok());
  }
}

class ChampionSummaryRequestTest : public ::testing::Test {
 protected:
  // Declared before the client because members are initialised in order of declaration and the
  // client's initialiser asks the simulator for its port.
  sim::GameClientSimulator game{"t0k-en_1"};
  std::shared_ptr<LoLClient> client =
      NewLoLClient("t0k-en_1", "https://127.0.0.1:%s/", std::to_string(game.port()));
};

TEST_F(ChampionSummaryRequestTest, ReadsTheClientsListWithTheTokensAuthorization) {
  game.setChampionSummary(testing::koreanChampionSummary());
  auto summary = client->GetChampionSummary();
  ASSERT_TRUE(summary.ok()) << summary.error().text();
  EXPECT_EQ(listed(*summary), (std::vector<std::string>{"-1 없음", "1 애니", "20 누누와 윌럼프",
                                                        "62 오공", "64 리 신", "103 아리",
                                                        "145 카이사", "60062 오공", "60103 아리"}));
  const auto requests = game.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, kSummaryPath);
  std::size_t authorizations = 0;
  for (const auto& [name, value] : requests[0].headers) {
    if (name == "Authorization") {
      ++authorizations;
      EXPECT_EQ(value, "Basic " + base64("riot:t0k-en_1"));
    }
  }
  EXPECT_EQ(authorizations, 1u);
}

TEST_F(ChampionSummaryRequestTest, OnlyAReadableReplyWithStatus200Counts) {
  struct Case {
    std::optional<sim::RawReply> reply;  // nullopt: the simulator's own 404
    std::string error;
  };
  // The 503 reply carries a perfectly readable list, so only its status can make it fail. The two
  // 200 replies fail on their bodies instead: one is an object, the other is empty. Those expected
  // texts end in ": " because the decoder's own detail follows, hence the comparison by prefix.
  const std::vector<Case> cases = {
      {std::nullopt, "GetChampionSummary response code is not 200: 404"},
      {sim::RawReply{503, R"([{"id":103,"name":"아리"}])"},
       "GetChampionSummary response code is not 200: 503"},
      {sim::RawReply{200, R"({"httpStatus":200})"},
       "Error decoding champion summary from GetChampionSummary response: "},
      {sim::RawReply{200, ""},
       "Error decoding champion summary from GetChampionSummary response: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    game.setRawReply(kSummaryPath, c.reply);
    auto summary = client->GetChampionSummary();
    ASSERT_FALSE(summary.ok());
    EXPECT_TRUE(summary.error().text().starts_with(c.error)) << summary.error().text();
  }

  // Without a connection there is no status to report, so the failure has a third form that names
  // the request being performed.
  testing::DeadPort dead;
  auto unreachable = NewLoLClient("token", "https://127.0.0.1:%s/", std::to_string(dead.port()));
  auto failed = unreachable->GetChampionSummary();
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().text().starts_with("Error performing GetChampionSummary request: "));
}

}  // namespace
}  // namespace varlo::lolclient
