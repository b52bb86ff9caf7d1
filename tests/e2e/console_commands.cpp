// The console's "/" commands in the real program, its input a pipe: they manage the saved keys
// without a new turn, and a change they make in champion select reaches the client once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using testing::countOf;
using testing::readFile;

const std::string kCommandsToken = "Commands-SecretToken_5Vw8-neverShown";
const std::string kSavedLine = "Key bindings saved\n";

// The kinds whose client is the simulator on a thread of the test, found through a stand-in
// listing: the windows and mac kinds on this host, and varlo.exe under Wine. A stand-in file
// manager (explorer, open) records the arguments it is started with in bin/arguments.
class ConsoleCommands : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    program = programFor(kind());
    if (program.empty()) GTEST_SKIP() << "this build has no program of this kind";
    fs::create_directories(bin);
    fs::create_directories(work);
    root.write("authority.pem", staticData.authorityPem());
    root.write("bin/listing", wmicListing(kCommandsToken, client.port()));
    const std::string record =
        "printf '%s\\0' \"$@\" >\"$0.partial\" && mv \"$0.partial\" \"$(dirname "
        "\"$0\")/arguments\"\n";
    if (kind() == Kind::Windows) {
      root.writeScript("bin/wmic", "exec /bin/cat '" + (bin / "listing").string() + "'\n");
      root.writeScript("bin/explorer", record);
    } else if (kind() == Kind::Mac) {
      root.writeScript("bin/bash", "exec /bin/cat '" + (bin / "listing").string() + "'\n");
      root.writeScript("bin/open", record);
    } else {
      wine = *wineSetup();
      fs::remove_all(dataFolder());
      ASSERT_EQ(trustInPrefix(wine, root.path() / "authority.pem"), "");
      fs::copy_file(wine.helpers / "varlo_test_child.exe", bin / "wmic.exe");
      fs::copy_file(wine.helpers / "varlo_test_child.exe", bin / "explorer.exe");
    }
  }

  void TearDown() override {
    expectTokenKept(runs, kCommandsToken);
    runs.clear();
    if (isWine(kind()) && !wine.prefix.empty()) fs::remove_all(dataFolder());
  }

  Kind kind() const { return GetParam(); }

  fs::path dataFolder() const {
    if (isWine(kind())) return wine.documents() / "VarloData";
    if (kind() == Kind::Windows) return work / "C:/Users/player/Documents/VarloData";
    return home / "Documents/VarloData";
  }
  // The folder as Varlo prints it, and as it hands it to the file manager.
  std::string printedFolder() const {
    return kind() == Kind::Mac ? dataFolder().string() : "C:/Users/player/Documents/VarloData";
  }
  std::string folderArgument() const {
    return kind() == Kind::Mac ? printedFolder() : "C:\\Users\\player\\Documents\\VarloData";
  }

  void writeSettings(const std::string& name, const std::string& content) const {
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / name, std::ios::binary) << content;
  }

  testing::ChildProcess& start() {
    std::map<std::string, std::optional<std::string>> env{
        {"HOME", home.string()},
        {"USERNAME", "player"},
        {"SSL_CERT_FILE", (root.path() / "authority.pem").string()},
        {"VARLO_DATA_DRAGON_URL", "https://" +
                                      std::string(isWine(kind()) ? "localhost" : "127.0.0.1") +
                                      ":" + std::to_string(staticData.port()) + "/"},
        {"PATH", bin.string() + ":/usr/bin:/bin"}};
    unsetProxies(env);
    testing::ChildProcess::Options options{program, {}, env, work};
    if (isWine(kind())) {
      env.erase("HOME");
      for (const auto& [name, value] : wine.environment()) env[name] = value;
      env["WINEPATH"] = windowsPath(bin);
      options = {wine.launcher, {windowsPath(program)}, env, work};
    }
    runs.push_back(std::make_unique<testing::ChildProcess>(options));
    return *runs.back();
  }

  testing::ScratchFolder root;
  const fs::path bin = root.path() / "bin";
  const fs::path home = root.path() / "home";
  const fs::path work = root.path() / "work";
  sim::StaticDataSimulator staticData{championData(root)};
  GameClientInProcess client{kCommandsToken};
  fs::path program;
  WineSetup wine;
  std::vector<std::unique_ptr<testing::ChildProcess>> runs;
};

TEST_P(ConsoleCommands, SaveListRemoveUndoAndFolderAllInOneTurn) {
  client.setPhase("Lobby");
  client.setInputSettings(R"({"GameEvents":{"evtCastSpell1":"[a]","evtCastSpell4":"[F4]"}})");
  const std::string before = R"({"GameEvents":{"evtCastSpell2":"[F2]"}})";
  writeSettings("ahri.json", before);
  auto& run = start();
  ASSERT_TRUE(run.waitForOut(kBannerStart, 60s)) << outputs(run);

  const std::string lines[] = {"/list", "Ahri",  "/list", "/remove AHRI", "/list",
                               "/undo", "/undo", "/undo", "/what",        "/folder"};
  for (const auto& line : lines) run.writeInput(line + "\n");
  const std::string told =
      "Ahri: Q -  W [F2]  E -  R -\n" + kSavedLine +
      "Ahri: Q [a]  W -  E -  R [F4]\n"
      "Removed the key bindings saved for Ahri. Enter /undo to bring them back.\n"
      "No key bindings saved yet. Enter a champion name to save the client's current keys for "
      "it.\n"
      "Undone: the key bindings for Ahri are back as they were before.\n"
      "Undone: the key bindings for Ahri are back as they were before.\n"
      "Nothing to undo.\n"
      "Unknown command \"/what\". Enter /help to see the commands.\n" +
      printedFolder() + "\n";
  ASSERT_TRUE(run.waitForOut(told, 30s)) << outputs(run);
  ASSERT_TRUE(eventually([&] { return fs::exists(bin / "arguments"); })) << outputs(run);

  EXPECT_EQ(readFile(bin / "arguments"), folderArgument() + '\0');
  EXPECT_EQ(readFile(dataFolder() / "ahri.json"), before);
  EXPECT_EQ(testing::namesIn(dataFolder()), (std::vector<std::string>{"ahri.json", "cache"}));
  // One turn all along: the greeting once, nothing logged.
  EXPECT_EQ(countOf(run.out(), kBannerStart), 1u) << outputs(run);
  EXPECT_TRUE(run.out().ends_with(told)) << outputs(run);
  EXPECT_EQ(run.err(), "");

  // A save is taken back in a later turn too. (The windows kind on this host keeps its data
  // folder relative to the previous turn's, so it has another folder in each turn.)
  if (kind() == Kind::Windows) return;
  run.writeInput("Ahri\n\n");
  ASSERT_TRUE(eventually([&] { return countOf(run.out(), kBannerStart) == 2; })) << outputs(run);
  EXPECT_NE(readFile(dataFolder() / "ahri.json"), before);
  run.writeInput("/undo\n");
  ASSERT_TRUE(eventually([&] { return countOf(run.out(), "Undone: ") == 3; })) << outputs(run);
  EXPECT_EQ(readFile(dataFolder() / "ahri.json"), before);
  EXPECT_EQ(logTexts(run.err()), std::vector<std::string>{"Error with user interface"});
}

TEST_P(ConsoleCommands, UndoingASaveInChampionSelectSendsTheEarlierBindingsOnce) {
  const std::string earlier = R"({"GameEvents":{"evtCastSpell1":"[F1]"}})";
  const std::string edited = R"({"GameEvents":{"evtCastSpell1":"[e]"}})";
  writeSettings("ahri.json", earlier);
  client.setPhase("ChampSelect");
  client.setChampion(103);
  auto& run = start();
  ASSERT_TRUE(run.waitForOut("Key bindings for Ahri applied\n", 60s)) << outputs(run);
  const auto sent = [&] { return client.patches().size(); };
  ASSERT_EQ(sent(), 1u);

  // The player changes Q in the client and saves it; the watcher then sends the file, which now
  // differs from what the client last accepted from it.
  client.setInputSettings(edited);
  run.writeInput("Ahri\n");
  ASSERT_TRUE(eventually([&] { return sent() == 2; })) << outputs(run);
  run.writeInput("/undo\n");
  ASSERT_TRUE(eventually([&] { return sent() == 3; })) << outputs(run);
  const auto asked = [&] { return client.count("GET", "/lol-champ-select/v1/current-champion"); };
  const auto passes = asked();
  ASSERT_TRUE(eventually([&] { return asked() >= passes + 2; })) << outputs(run);

  EXPECT_EQ(client.patches(), (std::vector<std::string>{plainForm({{"evtCastSpell1", "[F1]"}}),
                                                        plainForm({{"evtCastSpell1", "[e]"}}),
                                                        plainForm({{"evtCastSpell1", "[F1]"}})}));
  EXPECT_EQ(readFile(dataFolder() / "ahri.json"), earlier);
  EXPECT_EQ(countOf(run.out(), kBannerStart), 1u) << outputs(run);
  EXPECT_NE(run.out().find(kSavedLine +
                           "Undone: the key bindings for Ahri are back as they were before.\n"),
            std::string::npos)
      << outputs(run);
  EXPECT_EQ(run.err(), "");
}

// What a new player tries first, and lines that save nothing: each is answered with what
// happened and why, the first greeting tells of /help and the later ones do not, and /show's
// table fits in a console of 80 columns.
TEST_P(ConsoleCommands, EveryLineThatSavesNothingSaysWhyAndTheFirstGreetingTellsOfHelp) {
  client.setPhase("Lobby");
  client.setInputSettings(R"({"GameEvents":{"evtCastSpell1":"[a]"}})");
  writeSettings("lulu.json", "");
  writeSettings("ahri.json",
                R"({"GameEvents":{"evtCastSpell1":"[Ctrl][q],[Alt][Button 2]","evtSelfCastSpell1":)"
                R"("[Alt][q],","evtSmartCastWithIndicatorSpell4":"[Shift][r]"},"WASD":{)"
                R"("CastSpell1":"[q]","SelfCastSpell2":"[Ctrl] [l], [Ctrl] [Return]",)"
                R"("SmartPlusSelfCastWithIndicatorSpell3":"[Shift][Alt][e]"}})");
  auto& run = start();
  const std::string turnStart = printedFolder() + "\n" + kBanner;
  ASSERT_TRUE(run.waitForOut(turnStart + kHelpHint, 60s)) << outputs(run);

  // Lines that end no turn.
  for (const std::string line : {"help", "QUIT", "exit", "Kai\u2019Sa", "/undo", "defualt",
                                 "/show Lee Sinn", "/show lulu", "/remove LULU", "/show ahri"}) {
    run.writeInput(line + "\n");
  }
  const std::string stop = "Nothing was saved. To stop Varlo, close its window or press Ctrl+C.\n";
  const std::string told =
      "Nothing was saved. Enter /help to see the commands.\n" + stop + stop + kSavedLine +
      "Undone: the file saved for Kai'Sa was removed, so Kai'Sa now gets the default keys.\n"
      "No champion is named \"defualt\"; the bindings were saved under \"defualt\".\n"
      "Did you mean default? Type it to save the default bindings.\n" +
      kSavedLine +
      "No champion is named \"Lee Sinn\", and nothing is saved under that word. Did you mean Lee "
      "Sin?\n"
      "Nothing is saved for Lulu (its file is empty); champion select applies the default keys to "
      "Lulu.\n"
      "Nothing is saved for Lulu (its file is empty); the empty file was removed.\n"
      "Key bindings saved for Ahri:\n";
  ASSERT_TRUE(run.waitForOut(told, 30s)) << outputs(run);
  ASSERT_TRUE(eventually([&] { return countOf(run.out(), "\nquick+self+indicator ") == 2; }))
      << outputs(run);
  const auto table = run.out().substr(run.out().find("Key bindings saved for Ahri:\n"));
  for (std::size_t start = 0; start < table.size();) {
    const auto end = table.find('\n', start);
    EXPECT_LE(end - start, 80u) << table.substr(start, end - start);
    start = end + 1;
  }
  EXPECT_EQ(countOf(table, "\n"), 1 + 2 * 9 + 1) << table;  // two slots take two lines
  EXPECT_EQ(testing::namesIn(dataFolder()),
            (std::vector<std::string>{"ahri.json", "cache", "defualt.json"}));

  // Lines that end the turn, each told why but the empty one; later greetings are the banner
  // alone.
  const auto turns = [&] { return countOf(run.out(), kBannerStart); };
  client.setRawReply("/lol-game-settings/v1/input-settings",
                     sim::RawReply{500, R"({"errorCode":"RPC_ERROR","httpStatus":500})"});
  for (const std::string& line : std::vector<std::string>{"Lee Sinn", "", std::string(300, 'x'),
                                                          "Nunu and Willump", "Ahri"}) {
    const auto before = turns();
    run.writeInput(line + "\n");
    ASSERT_TRUE(eventually([&] { return turns() == before + 1; })) << outputs(run);
  }
  ASSERT_TRUE(run.waitForOut(turnStart, 30s)) << outputs(run);
  const std::string ended =
      "No champion is named \"Lee Sinn\"; nothing was saved. Did you mean Lee Sin?\n" + turnStart +
      turnStart + "No key bindings can be saved under \"" + std::string(40, 'x') +
      "\u2026\": it is too long for a file name.\n" + turnStart +
      "No champion is named \"Nunu and Willump\"; nothing was saved.\n" + turnStart +
      "Nothing was saved: the League of Legends client did not give its keys (Error decoding "
      "KeyBindings object from GetGameSettings response: the input settings hold no GameEvents "
      "object). Type the line again once Varlo shows its greeting.\n" +
      turnStart;
  EXPECT_TRUE(run.out().ends_with(ended)) << outputs(run);
  EXPECT_EQ(countOf(run.out(), kHelpHint), 1u) << outputs(run);
  // The client here has no names of its own to give, as one still loading.
  std::vector<std::string> logged(5, "Error with user interface");
  logged.insert(logged.begin(), "Champion names in the client's language unavailable");
  EXPECT_EQ(logTexts(run.err()), logged);
  if (kind() != Kind::Windows) {  // the windows kind here has a folder of its own in each turn
    EXPECT_EQ(testing::namesIn(dataFolder()),
              (std::vector<std::string>{"ahri.json", "cache", "defualt.json"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConsoleCommands,
                         ::testing::Values(Kind::Windows, Kind::Mac, Kind::WineWmic),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace varlo::e2e
