#include "game/game.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::game {
namespace {

// A session reply of the shape the client sends during champion select, trimmed.
const std::string kSession = R"({
  "gameClient": {"observerServerIp": "", "observerServerPort": 0, "running": false,
                 "serverIp": "", "serverPort": 0, "visible": false},
  "gameData": {
    "gameId": 6571234567, "gameName": "", "isCustomGame": false, "password": "",
    "playerChampionSelections": [{"championId": 266, "selectedSkinIndex": 0, "spell1Id": 4,
                                  "spell2Id": 14, "summonerInternalName": "someone"}],
    "queue": {"allowablePremadeSizes": [1, 2], "areFreeChampionsAllowed": true,
              "assetMutator": "", "category": "PvP", "championsRequiredToPlay": 20,
              "description": "Ranked Solo/Duo", "gameMode": "CLASSIC",
              "gameTypeConfig": {"advancedLearningQuests": false, "banMode": "StandardBanStrategy",
                                 "banTimerDuration": 32, "id": 18, "maxAllowableBans": 10,
                                 "name": "GAME_CFG_DRAFT_RANKED", "pickMode": "DraftModeSinglePickStrategy"},
              "id": 420, "isRanked": true, "lastToggledOffTime": 1700000000000, "mapId": 11,
              "queueRewards": {"isChampionPointsEnabled": true, "partySizeIpRewards": []},
              "type": "RANKED_SOLO_5x5"},
    "spectatorsAllowed": false,
    "teamOne": [{"accountId": 1.5e15, "championId": 266, "gameCustomization": {"Regalia": "{}",
                 "perks": "{\"perkIds\":[]}"}, "locale": null, "selectedPosition": "TOP",
                 "selectedRole": null, "summonerName": "someone", "teamParticipantId": 1,
                 "timeAddedToQueue": 1.7e12}],
    "teamTwo": [{"botDifficulty": "NONE", "championId": 0, "gameCustomization": {"x": [1]},
                 "role": "SUPPORT", "spell1Id": 4, "spell2Id": {}, "summonerName": "other",
                 "teamId": "200"}]
  },
  "gameDodge": {"dodgeIds": [], "phase": "None", "state": "Invalid"},
  "map": {"assets": {"champ-select-background-sound": "sound.ogg", "map-north": "n.png"},
          "categorizedContentBundles": {}, "description": "", "gameMode": "CLASSIC",
          "id": 11, "isRGM": false, "mapStringId": "SR", "name": "Summoner's Rift",
          "perPositionDisallowedSummonerSpells": {}, "perPositionRequiredSummonerSpells": {},
          "platformId": "BR1", "platformName": "", "properties": {"suppressRunesMasteriesPerks": false}},
  "phase": "ChampSelect"
})";

// The value is pasted in as raw JSON, so a string must bring its own quotes:
// withMember("gameData.gameId", "\"1\"") gives {"gameData":{"gameId":"1"},"phase":"Lobby"}. The
// path is split at its first dot only, so anything nested deeper has to be spelled out inside the
// value, as the queueRewards case does.
std::string withMember(const std::string& path, const std::string& value) {
  // path is "record.key" or "key" at the top.
  if (auto dot = path.find('.'); dot != std::string::npos) {
    // The phase added after the record is a valid one, so when such a body is refused the cause is
    // the member under test and not the rest of the document.
    return "{\"" + path.substr(0, dot) + "\":{\"" + path.substr(dot + 1) + "\":" + value +
           "},\"phase\":\"Lobby\"}";
  }
  // Nothing is added at the top level, since the path may be "phase" itself and a second member of
  // that name would compete with the one under test.
  return "{\"" + path + "\":" + value + "}";
}

// The two team entries carry different sets of members, so this also shows that absent members do
// not fail a read. Nor does a member the record has no place for: "x" in the second entry's
// gameCustomization holds an array where Regalia would be a string.
TEST(GameTest, ReadsAWholeSession) {
  Result<Game> game = ReadGame(kSession);
  ASSERT_TRUE(game.ok()) << game.error().text();
  EXPECT_EQ(GetPhase(*game), Phase_CHAMP_SELECT);
  // This id needs more than 32 bits, as does lastToggledOffTime below, so a narrower integer
  // member would show up here.
  EXPECT_EQ(game->GameData.GameID, 6571234567);
  EXPECT_EQ(game->GameData.Queue.ID, 420);
  EXPECT_EQ(game->GameData.Queue.GameTypeConfig.BanTimerDuration, 32);
  EXPECT_EQ(game->GameData.Queue.LastToggledOffTime, 1700000000000);
  EXPECT_EQ(game->GameData.Queue.AllowablePremadeSizes.size(), 2u);
  // The size is asserted, not just expected, because the next line indexes the first element.
  ASSERT_EQ(game->GameData.PlayerChampionSelections.size(), 1u);
  EXPECT_EQ(game->GameData.PlayerChampionSelections[0].ChampionID, 266);
  ASSERT_EQ(game->GameData.TeamOne.size(), 1u);
  // The account id is written with an exponent and still reads, unlike the integer members, where
  // "1e3" for serverPort is refused.
  EXPECT_EQ(game->GameData.TeamOne[0].AccountID, 1.5e15);
  // Regalia is a JSON string whose text happens to be "{}"; it stays text and is not read as an
  // object.
  EXPECT_EQ(game->GameData.TeamOne[0].GameCustomization.Regalia, "{}");
  // Compared as a json::Value because this member keeps whatever kind the reply held, whereas
  // TeamID below is a plain string.
  EXPECT_EQ(game->GameData.TeamOne[0].SelectedPosition, json::Value("TOP"));
  EXPECT_EQ(game->GameData.TeamOne[0].TeamParticipantID, json::Value(1));
  ASSERT_EQ(game->GameData.TeamTwo.size(), 1u);
  EXPECT_EQ(game->GameData.TeamTwo[0].Role, json::Value("SUPPORT"));
  EXPECT_EQ(game->GameData.TeamTwo[0].TeamID, "200");
  EXPECT_EQ(game->GameDodge.State, "Invalid");
  EXPECT_EQ(game->Map.Assets.ChampSelectBackgroundSound, "sound.ogg");
  EXPECT_EQ(game->Map.Assets.MapNorth, "n.png");
  EXPECT_EQ(game->Map.Name, "Summoner's Rift");
  EXPECT_EQ(game->Map.ID, 11);
}

TEST(GameTest, PhaseCodes) {
  struct Case {
    std::string body;
    std::int64_t phase;
  };
  const std::vector<Case> cases = {
      {R"({"phase":"ChampSelect"})", Phase_CHAMP_SELECT},
      {R"({"phase":"InProgress"})", Phase_IN_PROGRESS},
      {R"({"phase":"Lobby"})", Phase_LOBBY},
      {R"({"phase":"Matchmaking"})", Phase_MATCHMAKING},
      {R"({"phase":"ReadyCheck"})", Phase_READY_CHECK},
      {R"({"phase":"GameStart"})", Phase_UNKNOWN},
      {R"({"phase":""})", Phase_NO_GAME},
      {R"({"phase":"champselect"})", Phase_UNKNOWN},
      {R"({"phase":"ChampSelect "})", Phase_UNKNOWN},
      {R"({"phase":"EndOfGame"})", Phase_UNKNOWN},
      {R"({"phase":null})", Phase_NO_GAME},
      {R"({})", Phase_NO_GAME},
      {R"({"errorCode":"RPC_ERROR","httpStatus":404,"message":"No active session"})",
       Phase_NO_GAME},
      {"null", Phase_NO_GAME},
      {" null x", Phase_NO_GAME},
      {R"({"PHASE":"Lobby"})", Phase_LOBBY},
      {R"({"Phase":"ChampSelect"})", Phase_CHAMP_SELECT},
      {R"({"gameDodge":{"phase":"ChampSelect"},"phase":"Lobby"})", Phase_LOBBY},
      {R"({"phase":"Lobby","phase":"InProgress"})", Phase_IN_PROGRESS},
      {R"({"phase":"Matchmaking"} trailing {[)", Phase_MATCHMAKING},
  };
  for (const Case& c : cases) {
    Result<Game> game = ReadGame(c.body);
    ASSERT_TRUE(game.ok()) << c.body << ": " << game.error().text();
    EXPECT_EQ(GetPhase(*game), c.phase) << c.body;
  }
}

TEST(GameTest, MembersOfTheWrongKindFailTheRead) {
  // Integer members take integer literals only: 11.0 and 1e3 are refused although their values are
  // whole, and 9223372036854775808 is one more than an int64 holds. A wrong kind inside an array
  // element or a nested record fails the whole read. The last bodies are not objects at all, are
  // empty, or are broken JSON; null is not among them, because it reads as an empty session.
  const std::vector<std::string> bodies = {
      withMember("phase", "3"),
      withMember("phase", "true"),
      withMember("gameData.gameId", "1.5"),
      withMember("gameData.gameId", "\"1\""),
      withMember("gameData.gameId", "9223372036854775808"),
      withMember("gameData.teamOne", "{}"),
      withMember("gameData.teamTwo", "[5]"),
      withMember("gameData.queue", "[]"),
      withMember("gameData.playerChampionSelections", "[{\"championId\":\"266\"}]"),
      withMember("gameData.playerChampionSelections", "[{\"championId\":1e400}]"),
      withMember("map.categorizedContentBundles", "[]"),
      withMember("map.perPositionRequiredSummonerSpells", "\"x\""),
      withMember("map.id", "11.0"),
      withMember("map.assets", "{\"map-north\":1}"),
      withMember("gameClient.running", "\"true\""),
      withMember("gameClient.serverPort", "1e3"),
      withMember("gameDodge.dodgeIds", "{}"),
      withMember("gameData.queue", "{\"queueRewards\":{\"partySizeIpRewards\":{}}}"),
      withMember("gameData.teamOne", "[{\"gameCustomization\":{\"Regalia\":{}}}]"),
      "[]",
      "\"ChampSelect\"",
      "3",
      "true",
      "",
      "{\"phase\":\"Lobby\"",
      "{\"phase\":\"Lobby\",}",
  };
  for (const std::string& body : bodies) {
    EXPECT_FALSE(ReadGame(body).ok()) << body;
  }
}

TEST(GameTest, LooselyTypedMembersTakeAnyValue) {
  for (const std::string value : {"1", "\"TOP\"", "{\"a\":[1]}", "[1,\"x\"]", "true", "null"}) {
    // One value goes into seven members at once, across both teams. A championId here may be a
    // string, while the one in playerChampionSelections must be a number.
    const std::string body = R"({"gameData":{"teamTwo":[{"championId":)" + value + R"(,"role":)" +
                             value + R"(,"spell1Id":)" + value + R"(,"spell2Id":)" + value +
                             R"(,"locale":)" + value + R"(}],"teamOne":[{"selectedRole":)" + value +
                             R"(,"timeAddedToQueue":)" + value + R"(}]},"phase":"Lobby"})";
    Result<Game> game = ReadGame(body);
    ASSERT_TRUE(game.ok()) << body << ": " << game.error().text();
    EXPECT_EQ(GetPhase(*game), Phase_LOBBY);
    ASSERT_EQ(game->GameData.TeamTwo.size(), 1u);
    // The two members sit in different teams but were filled from the same text, so they must
    // compare equal whatever kind the value has.
    EXPECT_EQ(game->GameData.TeamTwo[0].Spell2ID, game->GameData.TeamOne[0].SelectedRole);
  }
}

// The body has three mismatches: gameId, teamOne and categorizedContentBundles. The error must
// describe the earliest one in the text, so later mismatches may not overwrite it.
TEST(GameTest, AFailedReadStillReportsTheFirstMismatchAfterReadingOn) {
  Result<Game> game = ReadGame(
      R"({"gameData":{"gameId":1.5,"teamOne":{}},"map":{"categorizedContentBundles":[]},"phase":"Lobby"})");
  ASSERT_FALSE(game.ok());
  EXPECT_EQ(game.error().text(),
            "json: cannot read number 1.5 into field \"gameId\" of type int64");
}

}  // namespace
}  // namespace varlo::game
