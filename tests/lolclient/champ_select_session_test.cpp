#include "lolclient/champ_select_session.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game_client_simulator.hpp"
#include "lolclient/lolclient.hpp"

namespace varlo::lolclient {
namespace {

// The player's champion in a champion select that the client skips, read leniently: members of
// another kind are passed over rather than failing the read.
TEST(ReadChampSelectSession, GivesThePlayersChampionOnlyWhenTheClientSkipsChampionSelect) {
  const std::string team =
      R"("myTeam":[{"cellId":0,"championId":103},{"cellId":7,"championId":64.0}])";
  struct Case {
    std::string body;
    std::int64_t champion;
  };
  const std::vector<Case> cases = {
      {R"({"skipChampionSelect":true,"localPlayerCellId":7,)" + team + "}", 64},
      {R"({"SKIPCHAMPIONSELECT":true,"localPlayerCellId":0,)" + team + "} trailing", 103},
      {R"({"skipChampionSelect":false,"localPlayerCellId":7,)" + team + "}", 0},
      {R"({"localPlayerCellId":7,)" + team + "}", 0},
      {R"({"skipChampionSelect":true,"localPlayerCellId":3,)" + team + "}", 0},
      {R"({"skipChampionSelect":true,"localPlayerCellId":"7",)" + team + "}", 103},
      {R"({"skipChampionSelect":"true","localPlayerCellId":7,)" + team + "}", 0},
      {R"({"skipChampionSelect":true,"localPlayerCellId":7,"myTeam":{"cellId":7}})", 0},
      {R"({"skipChampionSelect":true,"localPlayerCellId":7,"myTeam":[null,5,)"
       R"({"cellId":"7","championId":64},{"cellId":7,"championId":62}]})",
       62},
      {R"([{"skipChampionSelect":true}])", 0},
      {"null", 0},
  };
  for (const auto& c : cases) {
    auto session = ReadChampSelectSession(c.body);
    ASSERT_TRUE(session.ok()) << c.body << ": " << session.error().text();
    EXPECT_EQ(session->SkippedSelectChampion(), c.champion) << c.body;
  }
  for (const char* malformed : {"", "{", R"({"skipChampionSelect":tru})"}) {
    EXPECT_FALSE(ReadChampSelectSession(malformed).ok()) << malformed;
  }
}

TEST(GetChampSelectSession, ReadsTheSimulatorsSessionAndRefusesOtherStatuses) {
  sim::GameClientSimulator game("s3ss-ion");
  auto client = NewLoLClient("s3ss-ion", "https://127.0.0.1:%s/", std::to_string(game.port()));
  game.setChampion(64);
  auto outside = client->GetChampSelectSession();
  ASSERT_FALSE(outside.ok());
  EXPECT_TRUE(
      outside.error().text().starts_with("GetChampSelectSession response code is not 200: 404"))
      << outside.error().text();

  game.setPhase("ChampSelect");
  game.setSkipChampionSelect(true);
  auto skipped = client->GetChampSelectSession();
  ASSERT_TRUE(skipped.ok()) << skipped.error().text();
  EXPECT_EQ(skipped->SkippedSelectChampion(), 64);
  game.setSkipChampionSelect(false);
  EXPECT_EQ(client->GetChampSelectSession()->SkippedSelectChampion(), 0);
}

}  // namespace
}  // namespace varlo::lolclient
