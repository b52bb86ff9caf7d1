// The real program against a game client set up as real players have theirs: hotkeys with a
// second key slot, WASD movement, Swiftplay's champion select of a second or two, and a game
// mode's own champion numbers. The mac kind finds the client through a stand-in listing, so these
// run beside other tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_client_simulator.hpp"
#include "harness.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using testing::ChildProcess;
using testing::countOf;
using testing::readFile;

// Distinctive, so that a leak into any output is found.
const std::string kToken = "Players-SecretToken_3Jt6-neverShown";
const std::string kSaved = "Key bindings saved\n";
const std::string kLeeSinFile = R"({"GameEvents":{"evtCastSpell1":"[F4]"}})";

class PlayersClients : public ::testing::Test {
 protected:
  void SetUp() override {
    if (programFor(Kind::Mac).empty()) GTEST_SKIP() << "this build has no program of the mac kind";
    for (const auto& folder : {dataFolder, root.path() / "bin"}) fs::create_directories(folder);
    root.write("authority.pem", staticData.authorityPem());
    root.writeScript("bin/bash", "exec /bin/cat '" + (root.path() / "listing").string() + "'\n");
    root.write("listing", macListing(kToken, client.port()));
  }

  void TearDown() override { expectTokenKept(runs, kToken); }

  ChildProcess& startVarlo() {
    runs.push_back(std::make_unique<ChildProcess>(macKindRun(root.path(), staticData.port())));
    return *runs.back();
  }

  void writeSettings(const std::string& name, const std::string& content) {
    root.write("home/Documents/VarloData/" + name, content);
  }

  // Locks `champion` in and waits for the patch that follows; gives its body.
  std::string appliedFor(long long champion, ChildProcess& varlo) {
    const auto sent = client.patches().size();
    client.setChampion(champion);
    EXPECT_TRUE(eventually([&] { return client.patches().size() > sent; })) << outputs(varlo);
    return client.patches().size() > sent ? client.patches().back() : "";
  }

  // Types `line` and waits until Varlo has answered `answers` lines in all.
  void type(ChildProcess& varlo, const std::string& line, const std::string& answer,
            std::size_t answers) {
    varlo.writeInput(line + "\n");
    ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), answer) >= answers; }))
        << outputs(varlo);
  }

  testing::ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  const fs::path home = root.path() / "home";
  const fs::path dataFolder = home / "Documents/VarloData";
  const std::string turnStart = dataFolder.string() + "\n" + kBanner;
  GameClientInProcess client{kToken};
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

// The hotkey menu's two key slots, blanks around their comma, a trailing comma where the second
// slot was cleared (as a real 26.1 client's self casts hold them), the text "null" of an action
// never bound, and JSON null: saved as the game wrote them, shown so, and sent back unchanged.
TEST_F(PlayersClients, HotkeysWithTwoKeySlotsAreSavedShownAndAppliedAsTheGameWritesThem) {
  const std::map<std::string, std::string> values = {
      {"evtSelfCastSpell1", "[Alt][q],"},
      {"evtSelfCastSpell2", "[Alt][w],"},
      {"evtCastSpell1", "[Ctrl][q],[Alt][Button 2]"},
      {"evtCastSpell2", "[Ctrl] [l], [Ctrl] [Return]"},
      {"evtNormalCastSpell3", "null"},
      {"evtCastSpell4", "[<],"},
  };
  std::string events;
  for (const auto& [key, value] : values) events += "\"" + key + "\":\"" + value + "\",";
  // Champion select, nothing locked in yet: Varlo looks every second.
  client.setPhase("ChampSelect");
  client.setInputSettings(R"({"GameEvents":{)" + events +
                          R"("evtSmartCastSpell4":null,"evtUseItem1":"[1],"}})");
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);

  type(varlo, "Ahri", kSaved, 1);
  EXPECT_EQ(readFile(dataFolder / "ahri.json"),
            R"({"GameEvents":{"evtCastSpell1":"[Ctrl][q],[Alt][Button 2]",)"
            R"("evtCastSpell2":"[Ctrl] [l], [Ctrl] [Return]","evtCastSpell4":"[\u003c],",)"
            R"("evtNormalCastSpell3":"null","evtSelfCastSpell1":"[Alt][q],",)"
            R"("evtSelfCastSpell2":"[Alt][w],"}})");
  // As the table of /show has them, the first four columns: cast, normal, self and quick.
  const Texts rows = {
      "Q  [Ctrl][q],[Alt][Button 2]    -       [Alt][q],  -",
      "W  [Ctrl] [l], [Ctrl] [Return]  -       [Alt][w],  -",
      "E  -                            null    -          -",
      "R  [<],                         -       -          -",
  };
  type(varlo, "/show ahri", rows.back(), 1);
  for (const auto& row : rows) EXPECT_EQ(countOf(varlo.out(), row), 1u) << row << outputs(varlo);

  // The player changes keys, then locks Ahri in: the client gets back what it gave.
  client.setInputSettings(R"({"GameEvents":{"evtCastSpell1":"[F1]"}})");
  std::map<std::string, std::string> sent = values;
  sent["evtCastSpell4"] = R"([\u003c],)";
  EXPECT_EQ(appliedFor(103, varlo), plainForm(sent));
  ASSERT_TRUE(varlo.waitForOut("Key bindings for Ahri applied\n", 30s)) << outputs(varlo);
  EXPECT_EQ(varlo.err(), "");
}

// A player who moves with WASD casts with the client's section `WASD`: its ability casts are
// saved beside the others (not its movement or items) and sent where saved; a file saved before
// this, or from a client without the section, sends what it always did.
TEST_F(PlayersClients, WasdKeysAreSavedAndAppliedBesideTheOthers) {
  client.setPhase("ChampSelect");  // nothing locked in yet
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);

  // The simulator's settings are of a real client's shape, `WASD` among them.
  type(varlo, "Ahri", kSaved, 1);
  const std::string ahri = readFile(dataFolder / "ahri.json");
  EXPECT_TRUE(ahri.starts_with(R"({"GameEvents":{"evtCastSpell1":"[q]",)")) << ahri;
  EXPECT_NE(ahri.find(R"(},"WASD":{"CastSpell1":"[q]","CastSpell2":"[e]","CastSpell3":"[r]",)"
                      R"("CastSpell4":"[t]","NormalCastSpell1":"[ ]",)"),
            std::string::npos)
      << ahri;
  EXPECT_NE(ahri.find(R"("SelfCastSpell1":"[Alt][q],")"), std::string::npos) << ahri;
  for (const char* other : {"MoveUp", "UseItem1", "LevelSpell1", "CastAvatarSpell1"}) {
    EXPECT_EQ(ahri.find(other), std::string::npos) << other << " in " << ahri;
  }
  // From a client without `WASD`, the file holds none.
  client.setInputSettings(R"({"GameEvents":{"evtCastSpell1":"[F2]"}})");
  type(varlo, "kaisa", kSaved, 2);
  EXPECT_EQ(readFile(dataFolder / "kai'sa.json"), R"({"GameEvents":{"evtCastSpell1":"[F2]"}})");

  writeSettings("lee sin.json", R"({"GameEvents":{"evtCastSpell1":"[a]"},)"
                                R"("WASD":{"CastSpell1":"[1]","SelfCastSpell3":"[Alt][3],"}})");
  writeSettings("annie.json", R"({"GameEvents":{"evtCastSpell1":"[n]"}})");  // saved before
  EXPECT_EQ(appliedFor(64, varlo), plainForm({{"evtCastSpell1", "[a]"},
                                              {"CastSpell1", "[1]"},
                                              {"SelfCastSpell3", "[Alt][3],"}}));
  EXPECT_EQ(appliedFor(1, varlo), plainForm({{"evtCastSpell1", "[n]"}}));
  EXPECT_EQ(appliedFor(145, varlo), plainForm({{"evtCastSpell1", "[F2]"}}));
  // The client keeps the WASD keys that the files without any left alone.
  EXPECT_NE(client.inputSettings().find(R"("WASD":{"CastSpell1":"[1]")"), std::string::npos)
      << client.inputSettings();
  EXPECT_EQ(varlo.err(), "");
}

// Swiftplay: 12 s of matchmaking, the ready check, then a champion select of 1.5 s that the client
// skips with Lee Sin picked in the lobby, and the game starting. Lee Sin's keys reach the client
// while champion select lasts, whether the client tells the locked champion or only its
// champion-select session holds it.
class SwiftplayEndToEnd : public PlayersClients, public ::testing::WithParamInterface<bool> {};

TEST_P(SwiftplayEndToEnd, TheKeysOfTheChampionPickedInTheLobbyAreAppliedInItsShortChampionSelect) {
  const bool championTold = GetParam();
  writeSettings("lee sin.json", kLeeSinFile);
  if (!championTold) {
    client.setRawReply("/lol-champ-select/v1/current-champion",
                       sim::RawReply{404, R"({"errorCode":"RPC_ERROR","httpStatus":404,)"
                                          R"("implementationDetails":{},"message":"Not found"})"});
  }
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);
  client.runScript(sim::swiftplayScript());

  ASSERT_TRUE(eventually([&] { return !client.patches().empty(); }, 40s)) << outputs(varlo);
  ASSERT_TRUE(varlo.waitForOut("Key bindings for Lee Sin applied\n", 10s)) << outputs(varlo);
  EXPECT_EQ(client.patches(), Texts{plainForm({{"evtCastSpell1", "[F4]"}})});
  for (const auto& request : client.requests()) {
    if (request.method == "PATCH") {
      EXPECT_EQ(request.state, "ChampSelect");
    }
  }
  EXPECT_EQ(varlo.out(), turnStart + "Key bindings for Lee Sin applied\n");
  EXPECT_EQ(varlo.err(), "");
}

INSTANTIATE_TEST_SUITE_P(CurrentChampion, SwiftplayEndToEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "told" : "not_found"; });

// A game mode numbers its champions from 60000 on: the client's champion list names 60103 Ahri,
// as it names 103, so Ahri's own keys apply.
TEST_F(PlayersClients, AGameModesChampionNumberGetsTheKeysOfTheChampionOfTheSameName) {
  writeSettings("ahri.json", R"({"GameEvents":{"evtCastSpell1":"[j]"}})");
  client.setChampionSummary(readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  client.setPhase("ChampSelect");
  client.setChampion(60103);
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut("Key bindings for Ahri applied\n", 30s)) << outputs(varlo);
  EXPECT_EQ(client.patches(), Texts{plainForm({{"evtCastSpell1", "[j]"}})});
  EXPECT_EQ(client.count("GET", "/lol-game-data/assets/v1/champion-summary.json"), 1u);
  EXPECT_EQ(varlo.out(), turnStart + "Key bindings for Ahri applied\n");
  EXPECT_EQ(varlo.err(), "");
}

}  // namespace
}  // namespace varlo::e2e
