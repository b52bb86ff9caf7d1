// The real program against the simulators, across the turns of one champion select: what the
// client accepted is not sent again after a line that the console cannot use, so a key that the
// player changed in the client stays there; a client that was closed and opened again gets the
// bindings again. The mac kind finds the client through a stand-in listing, which names the
// client that the test has running.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::countOf;
using Texts = std::vector<std::string>;

// Distinctive, so that a leak into any output is found.
const std::string kToken = "Memory-FirstToken_4Kd8-neverShown";
const std::string kRestartedToken = "Memory-SecondToken_7Wq2-neverShown";
const std::string kAhriFile = R"({"GameEvents":{"evtCastSpell1":"[a]"}})";

// What Varlo tells the player.
const std::string kAhriApplied = "Key bindings for Ahri applied\n";
const std::string kSaved = "Key bindings saved\n";

class ChampSelectMemoryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (programFor(Kind::Mac).empty()) GTEST_SKIP() << "this build has no program of the mac kind";
    for (const auto& folder : {dataFolder, root.path() / "bin"}) fs::create_directories(folder);
    root.write("home/Documents/VarloData/ahri.json", kAhriFile);
    root.write("authority.pem", staticData.authorityPem());
    root.writeScript("bin/bash", "exec /bin/cat '" + (root.path() / "listing").string() + "'\n");
    startClient(kToken);
  }

  void TearDown() override {
    for (const auto& token : {kToken, kRestartedToken}) expectTokenKept(runs, token);
  }

  // A client in champion select with Ahri locked in, which the listing names from now on.
  void startClient(const std::string& token) {
    client = std::make_unique<GameClientInProcess>(token);
    client->setPhase("ChampSelect");
    client->setChampion(103);
    client->setChampionSummary(
        testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
    sim::writeFileAtomically((root.path() / "listing").string(), macListing(token, client->port()));
  }

  ChildProcess& startVarlo() {
    runs.push_back(std::make_unique<ChildProcess>(macKindRun(root.path(), staticData.port())));
    return *runs.back();
  }

  // Waits until the watcher has asked `passes` more times for the locked-in champion.
  bool passesGoBy(std::size_t passes) const {
    const auto asked = [&] {
      return client->count("GET", "/lol-champ-select/v1/current-champion");
    };
    const auto before = asked();
    return eventually([&] { return asked() >= before + passes; });
  }

  bool holdsPlayersQ() const {
    return client->inputSettings().find(R"("evtCastSpell1":"[F9]")") != std::string::npos;
  }

  testing::ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  const fs::path home = root.path() / "home";
  const fs::path dataFolder = home / "Documents/VarloData";
  const std::string turnStart = dataFolder.string() + "\n" + kBanner;
  std::unique_ptr<GameClient> client;
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

std::string outputs(const ChildProcess& run) {
  return "\nstdout:\n" + run.out() + "\nstderr:\n" + run.err();
}

TEST_F(ChampSelectMemoryEndToEnd, ALineTheConsoleCannotUseLeavesTheKeyThePlayerChanged) {
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kAhriApplied, 30s)) << outputs(varlo);
  const Texts applied = client->patches();
  ASSERT_EQ(applied, Texts{plainForm({{"evtCastSpell1", "[a]"}})});

  // The player changes Q in the client's Hotkeys settings.
  std::string edited = client->inputSettings();
  const std::string q = R"("evtCastSpell1":"[a]")";
  ASSERT_NE(edited.find(q), std::string::npos) << edited;
  edited.replace(edited.find(q), q.size(), R"("evtCastSpell1":"[F9]")");
  client->setInputSettings(edited);

  // A stray Enter, several words that name no champion, a name that cannot be a file name: each
  // ends the turn, and the next turn in the same champion select sends and says nothing.
  for (const std::string line : {"", "ahri x", "a/b"}) {
    SCOPED_TRACE("line \"" + line + "\"");
    const auto turns = countOf(varlo.out(), kBanner);
    varlo.writeInput(line + "\n");
    ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kBanner) == turns + 1; }))
        << outputs(varlo);
    ASSERT_TRUE(passesGoBy(3)) << outputs(varlo);
    EXPECT_EQ(client->patches(), applied);
    EXPECT_TRUE(holdsPlayersQ()) << client->inputSettings();
  }

  // Saving Ahri's bindings keeps the player's Q.
  varlo.writeInput("Ahri\n");
  ASSERT_TRUE(varlo.waitForOut(kSaved, 30s)) << outputs(varlo);
  // The client's WASD keys, which Ahri's file left alone, are saved with it.
  EXPECT_TRUE(testing::readFile(dataFolder / "ahri.json")
                  .starts_with(R"({"GameEvents":{"evtCastSpell1":"[F9]"},"WASD":{)"))
      << testing::readFile(dataFolder / "ahri.json");
  ASSERT_TRUE(passesGoBy(2)) << outputs(varlo);
  EXPECT_TRUE(holdsPlayersQ()) << client->inputSettings();
  EXPECT_EQ(varlo.out(), turnStart + kHelpHint + kAhriApplied + turnStart +
                             "No champion is named \"ahri x\"; nothing was saved. Did you mean "
                             "Ahri?\n" +
                             turnStart +
                             "No key bindings can be saved under \"a/b\": it cannot be a file "
                             "name.\n" +
                             turnStart + kSaved);
  EXPECT_EQ(logTexts(varlo.err()), Texts(3, "Error with user interface"));
}

TEST_F(ChampSelectMemoryEndToEnd, AClientRestartedDuringChampionSelectGetsTheBindingsAgain) {
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kAhriApplied, 30s)) << outputs(varlo);

  // The client closes and opens again, with another port and token; champion select goes on.
  auto closed = std::move(client);
  startClient(kRestartedToken);
  ASSERT_NE(client->port(), closed->port());
  closed.reset();
  ASSERT_TRUE(varlo.waitForErr("Background process quit", 30s)) << outputs(varlo);
  ASSERT_TRUE(eventually([&] { return !client->patches().empty(); }, 40s)) << outputs(varlo);
  ASSERT_TRUE(passesGoBy(3)) << outputs(varlo);

  EXPECT_EQ(client->patches(), Texts{plainForm({{"evtCastSpell1", "[a]"}})});
  EXPECT_EQ(varlo.out(), turnStart + kHelpHint + kAhriApplied + turnStart + kAhriApplied);
  EXPECT_EQ(logTexts(varlo.err()), Texts{"Background process quit"});
}

}  // namespace
}  // namespace varlo::e2e
