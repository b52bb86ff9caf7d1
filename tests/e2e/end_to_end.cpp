// The real program against the simulators: the roads of a champion select and of a console save,
// the session cycle's turns and the fatal start-up failures, for each OS kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "server_thread.hpp"
#include "static_data_simulator.hpp"
#include "support/champion_lists.hpp"
#include "support/files.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::countOf;
using testing::readFile;
using testing::ScratchFolder;
using Env = std::map<std::string, std::optional<std::string>>;
using Texts = std::vector<std::string>;

// Distinctive, so that a leak into any output is found.
const std::string kToken = "E2e-SecretToken_9Qx7-neverShown";

const std::string kNoDefault =
    "No default key bindings found. Setting current key bindings as default.\n";
const std::string kPleaseOpen = "Please open the League of Legends client\n";
const std::string kSaved = "Key bindings saved\n";
const std::string kAhriDefault = "Default key bindings applied to Ahri\n";
const std::string kClosed = "The League of Legends client has closed.\n";

// A fresh simulator's bindings as Varlo patches them (all 28 of `GameEvents` in declaration order,
// then the WASD ones that are set) and as a settings file holds them (the set ones, in byte order
// of their keys).
const std::string kDefaultPlain =
    R"({"GameEvents":{"evtCastSpell1":"[q]","evtNormalCastSpell1":"",)"
    R"("evtSelfCastSpell1":"[Alt][q],","evtSmartCastSpell1":"[Shift][q]",)"
    R"("evtSmartCastWithIndicatorSpell1":"","evtSmartPlusSelfCastSpell1":"",)"
    R"("evtSmartPlusSelfCastWithIndicatorSpell1":"","evtCastSpell2":"[w]",)"
    R"("evtNormalCastSpell2":"","evtSelfCastSpell2":"[Alt][w],",)"
    R"("evtSmartCastSpell2":"[Shift][w]","evtSmartCastWithIndicatorSpell2":"",)"
    R"("evtSmartPlusSelfCastSpell2":"","evtSmartPlusSelfCastWithIndicatorSpell2":"",)"
    R"("evtCastSpell3":"[e]","evtNormalCastSpell3":"","evtSelfCastSpell3":"[Alt][e]",)"
    R"("evtSmartCastSpell3":"[Shift][e]","evtSmartCastWithIndicatorSpell3":"",)"
    R"("evtSmartPlusSelfCastSpell3":"","evtSmartPlusSelfCastWithIndicatorSpell3":"",)"
    R"("evtCastSpell4":"[r]","evtNormalCastSpell4":"","evtSelfCastSpell4":"[Alt][r]",)"
    R"("evtSmartCastSpell4":"[Shift][r]","evtSmartCastWithIndicatorSpell4":"",)"
    R"("evtSmartPlusSelfCastSpell4":"","evtSmartPlusSelfCastWithIndicatorSpell4":""},)"
    R"("WASD":{"CastSpell1":"[q]","NormalCastSpell1":"[ ]","SelfCastSpell1":"[Alt][q],",)"
    R"("SmartCastSpell1":"[Shift][q]","SmartCastWithIndicatorSpell1":"[ ]",)"
    R"("SmartPlusSelfCastSpell1":"[ ]","SmartPlusSelfCastWithIndicatorSpell1":"[ ]",)"
    R"("CastSpell2":"[e]","NormalCastSpell2":"[ ]","SelfCastSpell2":"[Alt][e],",)"
    R"("SmartCastSpell2":"[Shift][e]","SmartCastWithIndicatorSpell2":"[ ]",)"
    R"("SmartPlusSelfCastSpell2":"[ ]","SmartPlusSelfCastWithIndicatorSpell2":"[ ]",)"
    R"("CastSpell3":"[r]","NormalCastSpell3":"[ ]","SelfCastSpell3":"[Alt][r],",)"
    R"("SmartCastSpell3":"[Shift][r]","SmartCastWithIndicatorSpell3":"[ ]",)"
    R"("SmartPlusSelfCastSpell3":"[ ]","SmartPlusSelfCastWithIndicatorSpell3":"[ ]",)"
    R"("CastSpell4":"[t]","NormalCastSpell4":"[ ]","SelfCastSpell4":"[Alt][t],",)"
    R"("SmartCastSpell4":"[Shift][t]","SmartCastWithIndicatorSpell4":"[ ]",)"
    R"("SmartPlusSelfCastSpell4":"[ ]","SmartPlusSelfCastWithIndicatorSpell4":"[ ]"}})";
const std::string kDefaultFile =
    R"({"GameEvents":{"evtCastSpell1":"[q]","evtCastSpell2":"[w]","evtCastSpell3":"[e]",)"
    R"("evtCastSpell4":"[r]","evtSelfCastSpell1":"[Alt][q],","evtSelfCastSpell2":"[Alt][w],",)"
    R"("evtSelfCastSpell3":"[Alt][e]","evtSelfCastSpell4":"[Alt][r]",)"
    R"("evtSmartCastSpell1":"[Shift][q]","evtSmartCastSpell2":"[Shift][w]",)"
    R"("evtSmartCastSpell3":"[Shift][e]","evtSmartCastSpell4":"[Shift][r]"},)"
    R"("WASD":{"CastSpell1":"[q]","CastSpell2":"[e]","CastSpell3":"[r]","CastSpell4":"[t]",)"
    R"("NormalCastSpell1":"[ ]","NormalCastSpell2":"[ ]","NormalCastSpell3":"[ ]",)"
    R"("NormalCastSpell4":"[ ]","SelfCastSpell1":"[Alt][q],","SelfCastSpell2":"[Alt][e],",)"
    R"("SelfCastSpell3":"[Alt][r],","SelfCastSpell4":"[Alt][t],",)"
    R"("SmartCastSpell1":"[Shift][q]","SmartCastSpell2":"[Shift][e]",)"
    R"("SmartCastSpell3":"[Shift][r]","SmartCastSpell4":"[Shift][t]",)"
    R"("SmartCastWithIndicatorSpell1":"[ ]","SmartCastWithIndicatorSpell2":"[ ]",)"
    R"("SmartCastWithIndicatorSpell3":"[ ]","SmartCastWithIndicatorSpell4":"[ ]",)"
    R"("SmartPlusSelfCastSpell1":"[ ]","SmartPlusSelfCastSpell2":"[ ]",)"
    R"("SmartPlusSelfCastSpell3":"[ ]","SmartPlusSelfCastSpell4":"[ ]",)"
    R"("SmartPlusSelfCastWithIndicatorSpell1":"[ ]",)"
    R"("SmartPlusSelfCastWithIndicatorSpell2":"[ ]",)"
    R"("SmartPlusSelfCastWithIndicatorSpell3":"[ ]",)"
    R"("SmartPlusSelfCastWithIndicatorSpell4":"[ ]"}})";

std::vector<std::string> namesIn(const fs::path& folder) {
  return fs::exists(folder) ? testing::namesIn(folder) : std::vector<std::string>{};
}

// The simulators, the stand-in listing program of the kind, a home folder and a working folder,
// all under one scratch folder; and every Varlo process that the test starts. The Wine kinds share
// one prefix, and so one data folder, which each test empties at its start and end.
class EndToEnd : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    program = programFor(kind());
    if (isWine(kind()) && std::getenv("VARLO_WINE_PROGRAM") && program.empty()) {
      FAIL() << "VARLO_WINE_PROGRAM is set, but VARLO_WINE_HELPERS, VARLO_WINE_PREFIX or wine "
                "is missing";
    }
    if (program.empty()) {
      GTEST_SKIP() << "this build has no program of this kind"
                   << (isWine(kind()) ? " (scripts/test-windows runs it under Wine)" : "");
    }
    for (const auto& folder : {bin, work, home}) fs::create_directories(folder);
    root.write("authority.pem", staticData.authorityPem());
    if (isWine(kind())) prepareWine();
    writeListingProgram();
    if (kind() == Kind::Linux) {
      ASSERT_EQ(listedClients(), 0) << "another LeagueClientUx process is running; tests of the "
                                       "linux kind must be the only ones that start one";
    }
  }

  void TearDown() override {
    expectTokenKept(runs, kToken);
    if (isWine(kind())) {
      runs.clear();
      clientUnderWine.reset();
      fs::remove_all(dataFolder());
    }
  }

  // Under Wine: an empty data folder, the static-data simulator's authority trusted inside the
  // prefix, and the stand-in of the kind beside the listing.
  void prepareWine() {
    wine = *wineSetup();
    fs::remove_all(dataFolder());
    ASSERT_EQ(trustInPrefix(wine, root.path() / "authority.pem"), "");
    const auto child = wine.helpers / "varlo_test_child.exe";
    if (kind() == Kind::WineWmic) fs::copy_file(child, bin / "wmic.exe");
    if (kind() == Kind::WineSnapshot) fs::copy_file(child, bin / "LeagueClientUx.exe");
  }

  Kind kind() const { return GetParam(); }

  // A stand-in for the kind's listing command that insists on the real command's arguments and
  // prints the file "listing", which follows the client's comings and goings.
  void writeListingProgram() {
    const std::string print = "exec /bin/cat '" + (bin / "listing").string() + "'\n";
    // Under Wine, wmic.exe is the test child, which prints the listing beside it.
    if (kind() == Kind::Windows) {
      root.writeScript("bin/wmic",
                       "[ $# -eq 5 ] && [ \"$*\" = \"PROCESS WHERE name='LeagueClientUx.exe' GET "
                       "commandline\" ] || exit 2\n" +
                           print);
    } else if (kind() == Kind::Mac) {
      root.writeScript(
          "bin/bash",
          "[ $# -eq 2 ] && [ \"$1\" = -c ] && [ \"$2\" = 'ps -A | grep LeagueClientUx' "
          "] || exit 2\n" +
              print);
    }
    writeListing();
  }

  // The options with which the game client starts its user-interface process.
  std::vector<std::string> clientOptions() const {
    return {"--riotclient-auth-token=rc8Hk2",
            "--riotclient-app-port=50122",
            "--no-rads",
            "--disable-self-update",
            "--region=EUW",
            "--locale=en_GB",
            "--remoting-auth-token=" + kToken,
            "--respawn-command=LeagueClient",
            "--app-port=" + (client ? std::to_string(client->port()) : ""),
            "--app-name=LeagueClient"};
  }

  // What the real listing commands print, with the client running or not.
  void writeListing() const {
    std::string listing;
    std::string options;
    for (const auto& option : clientOptions()) options += (options.empty() ? "" : " ") + option;
    if (kind() == Kind::Windows || kind() == Kind::WineWmic) {
      listing = client
                    ? "CommandLine  \r\r\n\"C:/Riot Games/League of Legends/LeagueClientUx.exe\" " +
                          options + "\r\r\n\r\r\n"
                    : "";
    } else {
      if (client) {
        listing =
            "81234 ??         3:02.11 /Applications/League of Legends.app/Contents/LoL/"
            "League of Legends.app/Contents/MacOS/LeagueClientUx " +
            options + "\n";
      }
      listing += "81377 ttys001    0:00.00 grep LeagueClientUx\n";
    }
    sim::writeFileAtomically((bin / "listing").string(), listing);
  }

  void startClient(const std::string& phase, long long champion,
                   std::chrono::seconds portOpensAfter = 0s) {
    if (kind() == Kind::Linux) {
      client = std::make_unique<GameClientProcess>(kToken, portOpensAfter);
    } else {
      client = std::make_unique<GameClientInProcess>(kToken);
    }
    client->setPhase(phase);
    client->setChampion(champion);
    writeListing();
    if (kind() == Kind::WineSnapshot) startClientUnderWine();
  }

  // A process named LeagueClientUx.exe under Wine with the client's options, for the snapshot to
  // find; it tells that it runs by making the file "running" beside it.
  void startClientUnderWine() {
    fs::remove(bin / "running");
    auto args = clientOptions();
    args.insert(args.begin(), windowsPath(bin / "LeagueClientUx.exe"));
    clientUnderWine = std::make_unique<ChildProcess>(
        ChildProcess::Options{wine.launcher, args, wine.environment(), {}});
    ASSERT_TRUE(eventually([&] { return fs::exists(bin / "running"); }, 60s))
        << clientUnderWine->err();
  }

  void stopClient() {
    clientUnderWine.reset();
    client.reset();
    writeListing();
  }

  // LeagueClientUx processes that the real listing shows.
  static int listedClients() {
    FILE* listing = ::popen("ps -A -o args", "r");
    if (!listing) return -1;
    int found = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, listing)) {
      std::string text(line);
      if (text.find("LeagueClientUx") != std::string::npos &&
          text.find("--remoting-auth-token=") != std::string::npos) {
        ++found;
      }
    }
    ::pclose(listing);
    return found;
  }

  std::string path() const {
    if (kind() == Kind::Linux) return std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    return bin.string() + ":/usr/bin:/bin";
  }

  // The static-data service's address for `port`. Under Wine by name: Wine's WinHTTP does not
  // match an address against the certificate's address entries, and refuses it.
  std::string staticDataUrl(int port) const {
    return "https://" + std::string(isWine(kind()) ? "localhost" : "127.0.0.1") + ":" +
           std::to_string(port) + "/";
  }

  // `input`, when given, is a shell redirection of standard input, such as "<&-".
  ChildProcess& startVarlo(const Env& changes = {}, const std::string& input = "") {
    Env env{{"HOME", home.string()},
            {"USERNAME", "player"},
            {"SSL_CERT_FILE", (root.path() / "authority.pem").string()},
            {"VARLO_DATA_DRAGON_URL", staticDataUrl(staticData.port())},
            {"PATH", path()}};
    unsetProxies(env);
    std::vector<std::string> args;
    fs::path started = program;
    if (isWine(kind())) {
      // Wine keeps the home folder that the prefix was made with: a program started with another
      // one that has to start the prefix's services writes Wine's settings there.
      env.erase("HOME");
      for (const auto& [name, value] : wine.environment()) env[name] = value;
      // Wine's own wmic comes after the stand-in, or alone for the snapshot kind.
      if (kind() == Kind::WineWmic) env["WINEPATH"] = windowsPath(bin);
      started = wine.launcher;
      args = {windowsPath(program)};
    }
    for (const auto& [name, value] : changes) env[name] = value;
    if (!input.empty()) {
      args.insert(args.begin(), {"-c", "exec \"$0\" \"$@\" " + input, started.string()});
      started = "/bin/sh";
    }
    runs.push_back(std::make_unique<ChildProcess>(ChildProcess::Options{started, args, env, work}));
    return *runs.back();
  }

  // The data folder as Varlo writes it, and where it is for this test.
  std::string printedDataFolder() const {
    if (kind() == Kind::Windows) return "C:/Users/player/Documents/VarloData";
    if (isWine(kind())) return "C:/Users/" + kWineUser + "/Documents/VarloData";
    return (home / "Documents/VarloData").string();
  }
  // On this host the windows kind's folder is relative, and each turn starts in the previous
  // turn's data folder, so the folder of a later turn lies inside the one before.
  fs::path dataFolder(int turn = 1) const {
    if (isWine(kind())) return wine.documents() / "VarloData";
    if (kind() != Kind::Windows) return home / "Documents/VarloData";
    fs::path folder = work;
    for (int i = 0; i < turn; ++i) folder /= "C:/Users/player/Documents/VarloData";
    return folder;
  }
  void writeSettings(const std::string& name, const std::string& content) const {
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / name, std::ios::binary) << content;
  }
  std::string turnStart() const { return printedDataFolder() + "\n" + kBanner; }
  std::string firstTurnStart() const { return turnStart() + kHelpHint; }

  // Waits until the watcher has asked `passes` more times for the locked-in champion; the last of
  // them began after the call.
  bool passesGoBy(std::size_t passes) const {
    const auto asked = [&] {
      return client->count("GET", "/lol-champ-select/v1/current-champion");
    };
    const auto before = asked();
    return eventually([&] { return asked() >= before + passes; });
  }

  ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  const fs::path bin = root.path() / "bin";
  const fs::path work = root.path() / "work";
  const fs::path home = root.path() / "home";
  fs::path program;
  WineSetup wine;
  std::unique_ptr<GameClient> client;
  std::unique_ptr<ChildProcess> clientUnderWine;
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

TEST_P(EndToEnd, ChampionSelectWithoutFilesSavesTheClientsBindingsAsDefaultAndAppliesThem) {
  // The linux kind's client is listed 3 s before its port opens, as a client that is still
  // starting: the turn's first request waits for it.
  const auto portOpensAfter = kind() == Kind::Linux ? 3s : 0s;
  const auto clientStarted = std::chrono::steady_clock::now();
  startClient("ChampSelect", 103, portOpensAfter);
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);
  if (portOpensAfter > 0s) {
    ASSERT_LT(std::chrono::steady_clock::now(), clientStarted + portOpensAfter)
        << "Varlo started too slowly to meet a port that was not open yet";
  }
  ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 30s)) << outputs(varlo);
  // The client holds them already: later passes send nothing.
  ASSERT_TRUE(passesGoBy(2)) << outputs(varlo);

  EXPECT_EQ(client->patches(), Texts{kDefaultPlain});
  EXPECT_EQ(readFile(dataFolder() / "default.json"), kDefaultFile);
  EXPECT_EQ(namesIn(dataFolder()), (Texts{"cache", "default.json"}));
  EXPECT_EQ(client->count("GET", "/lol-game-settings/v1/input-settings"), 1u);
  const auto out = varlo.out();
  EXPECT_TRUE(out.starts_with(turnStart()) ||
              out.starts_with(printedDataFolder() + "\n" + kNoDefault + kBanner))
      << out;
  EXPECT_EQ(countOf(out, kNoDefault), 1u) << out;
  EXPECT_EQ(countOf(out, kBanner), 1u) << out;
  EXPECT_EQ(countOf(out, kAhriDefault), 1u) << out;
  EXPECT_LT(out.find(kNoDefault), out.find(kAhriDefault)) << out;
  EXPECT_EQ(varlo.err(), "");
}

TEST_P(EndToEnd, AChampionsOwnFileWinsOverTheDefaultAndChampionZeroGetsNothing) {
  const std::string defaults = R"({"GameEvents":{"evtCastSpell1":"[F1]"}})";
  const std::string ahri =
      R"({"GameEvents":{"evtCastSpell1":"[a]","evtSmartCastSpell4":"[Shift][\u003c]"}})";
  writeSettings("default.json", defaults);
  writeSettings("ahri.json", ahri);
  startClient("ChampSelect", 103);
  auto& varlo = startVarlo();
  const auto ahriPlain =
      plainForm({{"evtCastSpell1", "[a]"}, {"evtSmartCastSpell4", R"([Shift][\u003c])"}});
  ASSERT_TRUE(eventually([&] { return !client->patches().empty(); })) << outputs(varlo);
  for (const auto& body : client->patches()) EXPECT_EQ(body, ahriPlain);

  // A number that the champion table lacks gets the default bindings.
  client->setChampion(99999);
  const auto defaultPlain = plainForm({{"evtCastSpell1", "[F1]"}});
  ASSERT_TRUE(eventually([&] { return client->patches().back() == defaultPlain; }))
      << outputs(varlo);

  // Champion 0: the watcher keeps asking, and nothing is sent.
  client->setChampion(0);
  ASSERT_TRUE(passesGoBy(1));
  const auto sent = client->patches().size();
  ASSERT_TRUE(passesGoBy(2));
  EXPECT_EQ(client->patches().size(), sent);

  EXPECT_EQ(readFile(dataFolder() / "default.json"), defaults);
  EXPECT_EQ(readFile(dataFolder() / "ahri.json"), ahri);
  EXPECT_EQ(namesIn(dataFolder()), (Texts{"ahri.json", "cache", "default.json"}));
  EXPECT_EQ(client->count("GET", "/lol-game-settings/v1/input-settings"), 0u);
  EXPECT_EQ(varlo.out(), firstTurnStart() + "Key bindings for Ahri applied\n" +
                             "Default key bindings applied to champion 99999\n");
  EXPECT_EQ(varlo.err(), "");
}

TEST_P(EndToEnd, ARefusedPatchIsLoggedOnceASecondAndTheWatcherGoesOn) {
  writeSettings("default.json", kDefaultFile);
  startClient("ChampSelect", 103);
  client->setPatchStatus(500);
  auto& varlo = startVarlo();
  const auto refusals = [&] { return countOf(varlo.err(), "unable to set keybindings"); };
  ASSERT_TRUE(eventually([&] { return refusals() >= 1; })) << outputs(varlo);
  const auto first = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return refusals() >= 4; })) << outputs(varlo);
  const auto spread = std::chrono::steady_clock::now() - first;
  EXPECT_GE(spread, 2500ms);  // three one-second waits
  EXPECT_LE(spread, 12s);

  // Once a patch is accepted, nothing more is sent or logged.
  client->setPatchStatus(200);
  ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 30s)) << outputs(varlo);
  const auto sent = client->patches().size();
  const auto logged = refusals();
  ASSERT_TRUE(passesGoBy(2)) << outputs(varlo);
  EXPECT_EQ(client->patches().size(), sent);
  EXPECT_EQ(refusals(), logged);

  for (const auto& text : logTexts(varlo.err())) EXPECT_EQ(text, "unable to set keybindings");
  for (const auto& body : client->patches()) EXPECT_EQ(body, kDefaultPlain);
  // Told once, when the first patch was accepted.
  EXPECT_EQ(varlo.out(), firstTurnStart() + kAhriDefault);
}

TEST_P(EndToEnd, AConsoleLineSavesTheClientsBindingsUnderTheLowerCasedWord) {
  startClient("Lobby", 0);
  // Key names pass through as the client wrote them, in the file's one escaping.
  client->setInputSettings(
      R"({"GameEvents":{"evtCastSpell1":"[Shift][<]","evtCastSpell2":"[\u00e9]",)"
      R"("evtNormalCastSpell3":"","evtSmartPlusSelfCastWithIndicatorSpell4":"[Ctrl][4]",)"
      R"("evtUseItem1":"[1]"},"HUDEvents":{"evtHoldShowScoreBoard":"[Tab]"}})");
  const std::string saved =
      "{\"GameEvents\":{\"evtCastSpell1\":\"[Shift][\\u003c]\",\"evtCastSpell2\":\"[\xC3\xA9]\","
      "\"evtSmartPlusSelfCastWithIndicatorSpell4\":\"[Ctrl][4]\"}}";
  client->setChampionSummary(readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);

  varlo.writeInput(" \tAhRi \r\n");
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kSaved) == 1; })) << outputs(varlo);
  EXPECT_EQ(readFile(dataFolder() / "ahri.json"), saved);
  // A name of two words, and a word that names no champion: saved as typed, with a notice.
  varlo.writeInput("DeFault\n\xC3\x89LISE\n  lee  SIN \r\n");
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kSaved) == 4; })) << outputs(varlo);
  EXPECT_EQ(readFile(dataFolder() / "default.json"), saved);
  EXPECT_EQ(readFile(dataFolder() / "\xC3\xA9lise.json"), saved);
  EXPECT_EQ(readFile(dataFolder() / "lee sin.json"), saved);

  // Names in the client's language (Brazilian Portuguese here) save under the English name; a
  // word close to one English name is told which, one far from all is not.
  const std::string later = R"({"GameEvents":{"evtCastSpell1":"[F7]"}})";
  client->setInputSettings(later);
  varlo.writeInput("nunu e willump\nBardo\nahir\nxyzzy\n");
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kSaved) == 8; })) << outputs(varlo);
  for (const char* file : {"nunu & willump.json", "bard.json", "ahir.json", "xyzzy.json"}) {
    EXPECT_EQ(readFile(dataFolder() / file), later) << file;
  }

  EXPECT_EQ(namesIn(dataFolder()),
            (Texts{"ahir.json", "ahri.json", "bard.json", "cache", "default.json", "lee sin.json",
                   "nunu & willump.json", "xyzzy.json", "\xC3\xA9lise.json"}));
  const auto noChampion = [](const std::string& word, const std::string& lower) {
    return "No champion is named \"" + word + "\"; the bindings were saved under \"" + lower +
           "\".\n";
  };
  const auto didYouMean = [](const std::string& name) {
    return "Did you mean " + name + "? Type it to save the bindings for that champion.\n";
  };
  EXPECT_EQ(varlo.out(), firstTurnStart() + kSaved + kSaved +
                             noChampion("\xC3\x89LISE", "\xC3\xA9lise") + didYouMean("Elise") +
                             kSaved + kSaved + kSaved + kSaved + noChampion("ahir", "ahir") +
                             didYouMean("Ahri") + kSaved + noChampion("xyzzy", "xyzzy") + kSaved);
  EXPECT_EQ(varlo.err(), "");
  EXPECT_EQ(client->count("GET", "/lol-game-settings/v1/input-settings"), 8u);
  // Asked once, for the first word that no English name found.
  EXPECT_EQ(client->count("GET", "/lol-game-data/assets/v1/champion-summary.json"), 1u);
  EXPECT_TRUE(client->patches().empty());
}

TEST_P(EndToEnd, ABadConsoleLineEndsTheTurnAndANewTurnFollows) {
  startClient("Lobby", 0);
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);
  const auto turns = [&] { return countOf(varlo.out(), kBanner); };

  // A second word: the rest of the line is dropped, and the next turn reads the next line. The
  // client, asked for its champion names in vain, is told of once. The next turn finds the
  // static-data service failing, and goes on with the first turn's champions.
  staticData.setRawReply("/api/versions.json", sim::RawReply{503, "<html>busy</html>"});
  varlo.writeInput("Ahri Annie more\n");
  ASSERT_TRUE(eventually([&] { return turns() == 2; })) << outputs(varlo);
  varlo.writeInput("Annie\n");
  ASSERT_TRUE(varlo.waitForOut(kSaved, 30s)) << outputs(varlo);
  // An empty line. The next turn finds a new version whose champion list is an error reply: it
  // goes on with the champions it has, so a name of two words is still found.
  staticData.setRawReply("/api/versions.json", sim::RawReply{200, R"(["15.13.1","15.12.1"])"});
  staticData.setRawReply("/cdn/15.13.1/data/en_US/champion.json",
                         sim::RawReply{403, R"({"error":"NoSuchVersion"})"});
  varlo.writeInput("\n");
  ASSERT_TRUE(eventually([&] { return turns() == 3; })) << outputs(varlo);
  varlo.writeInput("Lee Sin\n");
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kSaved) == 2; })) << outputs(varlo);
  // Another empty line, then a line of blanks only. The first of these turns reads the new
  // version's list, now served; the second finds the same version and reads no list.
  fs::create_directories(root.path() / "static/cdn/15.13.1/data/en_US");
  root.write("static/cdn/15.13.1/data/en_US/champion.json",
             readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  staticData.setRawReply("/cdn/15.13.1/data/en_US/champion.json", std::nullopt);
  varlo.writeInput("\n");
  ASSERT_TRUE(eventually([&] { return turns() == 4; })) << outputs(varlo);
  varlo.writeInput(" \t\xC2\xA0\r\n");
  ASSERT_TRUE(eventually([&] { return turns() == 5; })) << outputs(varlo);

  // Several words are told of; empty lines and lines of blanks say nothing.
  EXPECT_EQ(varlo.out(),
            firstTurnStart() + "No champion is named \"Ahri Annie more\"; nothing was saved.\n" +
                turnStart() + kSaved + turnStart() + kSaved + turnStart() + turnStart());
  const std::string keeping =
      "Static data unavailable; keeping the champion list of version 15.12.1";
  EXPECT_EQ(logTexts(varlo.err()),
            (Texts{"Champion names in the client's language unavailable",
                   "Error with user interface", keeping, "Error with user interface", keeping,
                   "Error with user interface", "Error with user interface"}));
  EXPECT_EQ(client->count("GET", "/lol-game-data/assets/v1/champion-summary.json"), 1u);
  const auto asked = [&](const std::string& path) {
    const auto requests = staticData.requests();
    return std::count_if(requests.begin(), requests.end(),
                         [&](const auto& request) { return request.path == path; });
  };
  EXPECT_EQ(asked("/api/versions.json"), 5);
  EXPECT_EQ(asked("/cdn/15.12.1/data/en_US/champion.json"), 1);
  EXPECT_EQ(asked("/cdn/15.13.1/data/en_US/champion.json"), 2);
  EXPECT_EQ(readFile(dataFolder(2) / "annie.json"), kDefaultFile);
  EXPECT_EQ(readFile(dataFolder(3) / "lee sin.json"), kDefaultFile);
  Texts stored;  // nothing for the bad lines
  for (int turn = 1; turn <= (kind() == Kind::Windows ? 5 : 1); ++turn) {
    for (const auto& name : namesIn(dataFolder(turn))) {
      if (name != "C:" && name != "cache") stored.push_back(name);
    }
  }
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (Texts{"annie.json", "lee sin.json"}));
  EXPECT_EQ(client->count("GET", "/lol-game-settings/v1/input-settings"), 2u);
}

TEST_P(EndToEnd, StartUpFailuresEndTheProgramWithTheirCode) {
  startClient("ChampSelect", 103);
  testing::DeadPort dead;
  const fs::path blocker = root.write("blocker", "a regular file");
  // Before it ends, Varlo tells the player in words what failed and what to do.
  const std::string needsInternet =
      "Varlo could not get the list of champions and has none saved: it needs the internet once "
      "to fetch it. Check your internet connection, then start Varlo again.\n";
  struct Case {
    std::string code;
    Env env;
    std::string told;
  };
  std::vector<Case> cases = {
      {"101", {{"VARLO_DATA_DRAGON_URL", staticDataUrl(dead.port())}}, needsInternet},
      {"102", {}, needsInternet},
      {"103",
       {{"HOME", (blocker / "home").string()}},
       "Varlo cannot make or open the folder where it keeps your keys, VarloData in your "
       "Documents folder. Check that you may write there and that no file is named VarloData, "
       "then start Varlo again.\n"},
  };
  // Under Wine the process snapshot stands behind wmic and always works: discovery cannot fail.
  if (!isWine(kind())) {
    cases.push_back({"001",
                     {{"PATH", (root.path() / "empty").string()}},
                     "Varlo cannot look for the League of Legends client: the list of running "
                     "programs could not be read. Start Varlo again; if this goes on, restart the "
                     "computer.\n"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + c.code);
    if (c.code == "102") {
      staticData.setRawReply("/cdn/15.12.1/data/en_US/champion.json",
                             sim::RawReply{503, "<html>Service Unavailable</html>"});
    }
    if (c.code == "103") {
      // The windows kind's data folder lies under its working directory; under Wine a file
      // stands in the data folder's place.
      root.write("work/C:", "a regular file");
      if (isWine(kind())) std::ofstream(dataFolder()) << "a regular file";
    }
    auto& varlo = startVarlo(c.env);
    EXPECT_EQ(varlo.wait(30s), 1) << outputs(varlo);
    EXPECT_EQ(logTexts(varlo.err()), Texts{"Fatal error, closing program. Code: " + c.code});
    EXPECT_TRUE(varlo.err().ends_with("\n"));
    // Under Wine the path is written before the data folder proves to be a file.
    const auto printed = c.code == "103" && isWine(kind()) ? printedDataFolder() + "\n" : "";
    EXPECT_EQ(varlo.out(), printed + c.told);
    staticData.setRawReply("/cdn/15.12.1/data/en_US/champion.json", std::nullopt);
    fs::remove(work / "C:");
    if (isWine(kind())) fs::remove(dataFolder());
  }
  EXPECT_TRUE(client->requests().empty());
  EXPECT_EQ(namesIn(home), Texts{});
  EXPECT_FALSE(fs::exists(dataFolder()));
}

// The champion list is kept in the data folder's cache folder, so that a start without the
// static-data service still finds its champions. How the client is found does not matter here:
// the linux kind, whose tests take turns, leaves it to the others, and under Wine one kind runs
// it, with only the first and the last start.
class CacheEndToEnd : public EndToEnd {};

TEST_P(CacheEndToEnd, ASavedChampionListCarriesAStartWithoutTheStaticDataService) {
  startClient("ChampSelect", 103);
  const fs::path saved = dataFolder() / "cache/champion-list";
  const std::string savedList = "15.12.1\n" + testing::englishChampionList();
  const auto listsRead = [&] {
    const auto requests = staticData.requests();
    return std::count_if(requests.begin(), requests.end(), [](const auto& request) {
      return request.path == "/cdn/15.12.1/data/en_US/champion.json";
    });
  };
  // Each start runs until its first turn has begun.
  const auto start = [&](const Env& changes, const std::string& until) {
    auto& varlo = startVarlo(changes);
    EXPECT_TRUE(varlo.waitForOut(until, 30s)) << outputs(varlo);
    varlo.kill();
    return logTexts(varlo.err());
  };

  EXPECT_EQ(start({}, kAhriDefault), Texts{});
  EXPECT_EQ(readFile(saved), savedList);
  EXPECT_EQ(listsRead(), 1);
  if (!isWine(kind())) {
    // A damaged file is read past and replaced; an unchanged version then asks for no list.
    sim::writeFileAtomically(saved.string(), "15.12.1\n{\"data\":{\"Ahri\":");
    EXPECT_EQ(start({}, kAhriDefault), Texts{});
    EXPECT_EQ(readFile(saved), savedList);
    EXPECT_EQ(listsRead(), 2);
    EXPECT_EQ(start({}, kAhriDefault), Texts{});
    EXPECT_EQ(listsRead(), 2);
  }

  // The service is gone: the saved list names the champion, and its bindings are applied.
  testing::DeadPort dead;
  const auto patched = client->patches().size();
  EXPECT_EQ(start({{"VARLO_DATA_DRAGON_URL", staticDataUrl(dead.port())}}, kAhriDefault),
            Texts{"Static data unavailable; using the saved champion list of version 15.12.1"});
  EXPECT_EQ(client->patches().size(), patched + 1);
  EXPECT_EQ(readFile(saved), savedList);
  EXPECT_EQ(namesIn(dataFolder()), (Texts{"cache", "default.json"}));
  EXPECT_EQ(namesIn(dataFolder() / "cache"), Texts{"champion-list"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, CacheEndToEnd,
                         ::testing::Values(Kind::Windows, Kind::Mac, Kind::WineWmic),
                         [](const auto& info) { return kindName(info.param); });

INSTANTIATE_TEST_SUITE_P(Kinds, EndToEnd,
                         ::testing::Values(Kind::Linux, Kind::Windows, Kind::Mac, Kind::WineWmic,
                                           Kind::WineSnapshot),
                         [](const auto& info) { return kindName(info.param); });

// While no client is open, the console answers at once; the stand-in listings let the client come
// and go at once.
class BetweenTurnsEndToEnd : public EndToEnd {};

// A line typed while no client is open is answered at once and saved neither then nor in a later
// turn; a client that closes is told of at once.
TEST_P(BetweenTurnsEndToEnd, LinesTypedWithoutAClientAreAnsweredAtOnceAndTheClosingIsToldAtOnce) {
  auto& varlo = startVarlo();
  const auto pleaseOpens = [&] { return countOf(varlo.out(), kPleaseOpen); };
  ASSERT_TRUE(varlo.waitForOut(kPleaseOpen, 30s)) << outputs(varlo);
  varlo.writeInput("Ahri\n");
  ASSERT_TRUE(eventually([&] { return pleaseOpens() == 2; })) << outputs(varlo);

  startClient("ChampSelect", 0);
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);
  varlo.writeInput("Annie\n");
  ASSERT_TRUE(varlo.waitForOut(kSaved, 30s)) << outputs(varlo);

  // The client closes: the listing no longer shows it, and its API fails at once (a simulator
  // stopped here would leave the watcher's connection waiting for its request's time limit).
  auto closed = std::move(client);
  writeListing();
  closed->setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, "not a session"});
  ASSERT_TRUE(varlo.waitForOut(kClosed + kPleaseOpen, 30s)) << outputs(varlo);
  varlo.writeInput("Lux\n");
  ASSERT_TRUE(eventually([&] { return pleaseOpens() == 4; })) << outputs(varlo);

  EXPECT_EQ(varlo.out(), kPleaseOpen + kPleaseOpen + firstTurnStart() + kSaved + kClosed +
                             kPleaseOpen + kPleaseOpen);
  EXPECT_EQ(namesIn(dataFolder()), (Texts{"annie.json", "cache"}));
  EXPECT_EQ(logTexts(varlo.err()), Texts{"Background process quit"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, BetweenTurnsEndToEnd, ::testing::Values(Kind::Windows, Kind::Mac),
                         [](const auto& info) { return kindName(info.param); });

// The longer roads, through real discovery only.
class LinuxEndToEnd : public EndToEnd {};

TEST_P(LinuxEndToEnd, WithoutConsoleInputTheWatcherGoesOnApplyingBindings) {
  writeSettings("default.json", kDefaultFile);
  startClient("ChampSelect", 103);
  // Input that ends, that cannot be read (write-only, as nohup leaves it) and that is missing:
  // each ends the console once, and the one turn goes on.
  for (const std::string& input : Texts{"", "0>/dev/null", "<&-"}) {
    SCOPED_TRACE("input " + input);
    const auto patched = client->patches().size();
    const auto fetched = staticData.requests().size();
    auto& varlo = startVarlo({}, input);
    if (input.empty()) varlo.closeInput();
    ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 30s)) << outputs(varlo);
    EXPECT_EQ(client->patches().size(), patched + 1);
    EXPECT_EQ(varlo.out(), firstTurnStart() + kAhriDefault);
    EXPECT_EQ(logTexts(varlo.err()), Texts{"Error with user interface"});
    // The version list, and the champion list only at the first start: the later ones find it
    // saved.
    EXPECT_EQ(staticData.requests().size(), fetched + (input.empty() ? 2 : 1));
    varlo.kill();
  }
}

TEST_P(LinuxEndToEnd, AGameInProgressIsFollowedByASecondChampionSelectThatGetsItsBindings) {
  writeSettings("default.json", kDefaultFile);
  writeSettings("ahri.json", R"({"GameEvents":{"evtCastSpell1":"[a]"}})");
  writeSettings("aatrox.json", R"({"GameEvents":{"evtCastSpell1":"[b]"}})");
  startClient("ChampSelect", 103);
  client->setSocketStatus(503);  // no event socket: Varlo asks
  auto& varlo = startVarlo();
  ASSERT_TRUE(eventually([&] { return !client->patches().empty(); })) << outputs(varlo);

  client->setPhase("InProgress");
  client->setChampion(0);
  const auto polls = [&] { return client->count("GET", "/lol-gameflow/v1/session"); };
  const auto before = polls();
  ASSERT_TRUE(eventually([&] { return polls() > before; })) << outputs(varlo);
  const auto gameSeen = std::chrono::steady_clock::now();
  const auto sentBeforeGame = client->patches().size();

  client->setPhase("ChampSelect");
  client->setChampion(266);
  const auto aatroxPlain = plainForm({{"evtCastSpell1", "[b]"}});
  ASSERT_TRUE(eventually([&] { return client->patches().back() == aatroxPlain; }, 40s))
      << outputs(varlo);
  EXPECT_GE(std::chrono::steady_clock::now() - gameSeen, 5s);  // the game's 10-second wait

  const auto patches = client->patches();
  for (std::size_t i = 0; i < patches.size(); ++i) {
    EXPECT_EQ(patches[i], i < sentBeforeGame ? plainForm({{"evtCastSpell1", "[a]"}}) : aatroxPlain)
        << i;
  }
  ASSERT_TRUE(varlo.waitForOut("Key bindings for Aatrox applied\n", 30s)) << outputs(varlo);
  EXPECT_EQ(varlo.out(),
            firstTurnStart() + "Key bindings for Ahri applied\nKey bindings for Aatrox applied\n");
  EXPECT_EQ(varlo.err(), "");
}

TEST_P(LinuxEndToEnd, TheClientClosingAndComingBackStartsANewTurnWithoutInput) {
  writeSettings("default.json", kDefaultFile);
  startClient("ChampSelect", 103);
  auto& varlo = startVarlo();
  // Told once the client has accepted a patch.
  ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 30s)) << outputs(varlo);

  stopClient();
  ASSERT_TRUE(varlo.waitForErr("Background process quit", 30s)) << outputs(varlo);
  // The listing shows no client: the player is told at once, and discovery finds none.
  ASSERT_TRUE(varlo.waitForOut(kClosed + kPleaseOpen, 40s)) << outputs(varlo);
  startClient("ChampSelect", 103);
  ASSERT_TRUE(eventually([&] { return !client->patches().empty(); }, 60s)) << outputs(varlo);

  EXPECT_EQ(client->patches().front(), kDefaultPlain);
  // A new turn tells again what it applies.
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kAhriDefault) == 2; }))
      << outputs(varlo);
  EXPECT_EQ(varlo.out(),
            firstTurnStart() + kAhriDefault + kClosed + kPleaseOpen + turnStart() + kAhriDefault);
  auto logged = logTexts(varlo.err());
  std::erase(logged, "unable to set keybindings");  // a patch cut off by the closing client
  EXPECT_EQ(logged, Texts{"Background process quit"});
}

// Damaged settings files and the client's error replies: the player's files stay as they are,
// the default bindings apply where they can, nothing empty is sent, and a relative home folder
// names one data folder in every turn.
TEST_P(LinuxEndToEnd, DamagedFilesAndErrorRepliesNeverCostThePlayersBindings) {
  const fs::path data = fs::canonical(work) / "relhome/Documents/VarloData";
  const std::string damagedAhri = R"({"GameEvents":{"evtCastSpell1":"[a]")";
  const std::string unreadableAhri =
      R"(Settings file "ahri.json" could not be read; applying the default key bindings)";
  const std::string unreadableDefault =
      R"(Settings file "default.json" could not be read; nothing applied)";
  const sim::RawReply notFound{404, R"({"errorCode":"RPC_ERROR","httpStatus":404,)"
                                    R"("implementationDetails":{},"message":"Not found"})"};
  const std::string championPath = "/lol-champ-select/v1/current-champion";
  fs::create_directories(data);
  sim::writeFileAtomically((data / "ahri.json").string(), damagedAhri);
  sim::writeFileAtomically((data / "default.json").string(), kDefaultFile);
  startClient("ChampSelect", 103);
  auto& varlo = startVarlo({{"HOME", "relhome"}});
  const auto asked = [&] { return client->count("GET", championPath); };
  // Waits for two more passes and tells whether they sent nothing.
  const auto twoPassesSendNothing = [&] {
    const auto before = asked();
    if (!eventually([&] { return asked() > before; })) return false;
    const auto sent = client->patches().size();
    return eventually([&] { return asked() >= before + 2; }) && client->patches().size() == sent;
  };

  // The champion's file is damaged: the default bindings apply.
  ASSERT_TRUE(eventually([&] { return !client->patches().empty(); })) << outputs(varlo);
  for (const auto& body : client->patches()) EXPECT_EQ(body, kDefaultPlain);
  // The default file is damaged too: it is kept, and nothing is sent.
  sim::writeFileAtomically((data / "default.json").string(), "{");
  EXPECT_TRUE(twoPassesSendNothing()) << outputs(varlo);
  EXPECT_EQ(readFile(data / "default.json"), "{");
  EXPECT_EQ(logTexts(varlo.err()), (Texts{unreadableAhri, unreadableDefault}));

  // Once champion select is over the client answers the champion request with 404.
  client->setRawReply(championPath, notFound);
  EXPECT_TRUE(twoPassesSendNothing()) << outputs(varlo);

  // The client answers its input settings with an error: a console save keeps the file...
  fs::remove(data / "ahri.json");
  fs::remove(data / "default.json");
  const std::string annie = R"({"GameEvents":{"evtCastSpell1":"[n]"}})";
  sim::writeFileAtomically((data / "annie.json").string(), annie);
  client->setRawReply("/lol-game-settings/v1/input-settings", notFound);
  varlo.writeInput("Annie\n");
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kBanner) == 2; })) << outputs(varlo);
  EXPECT_EQ(readFile(data / "annie.json"), annie);
  // ...and, with no file at all, champion select makes no default and sends nothing.
  const auto sent = client->patches().size();
  client->setRawReply(championPath, std::nullopt);
  ASSERT_TRUE(varlo.waitForErr("Background process quit", 30s)) << outputs(varlo);
  EXPECT_EQ(client->patches().size(), sent);
  EXPECT_EQ(namesIn(data), (Texts{"annie.json", "cache"}));

  const std::string turnStart = data.string() + "\n" + kBanner;
  EXPECT_EQ(varlo.out(),
            turnStart + kHelpHint + kAhriDefault +
                "Nothing was saved: the League of Legends client did not give its keys (Error "
                "decoding KeyBindings object from GetGameSettings response: the input settings "
                "hold no GameEvents object). Type the line again once Varlo shows its greeting.\n" +
                turnStart);
  EXPECT_EQ(logTexts(varlo.err()), (Texts{unreadableAhri, unreadableDefault,
                                          "Error with user interface", "Background process quit"}));
}

TEST_P(LinuxEndToEnd, ChampionsSavedUnderAnySpellingAreAppliedWhenLockedIn) {
  startClient("ChampSelect", 0);
  client->setChampionSummary(testing::koreanChampionSummary());
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBanner, 30s)) << outputs(varlo);

  struct Champion {
    std::string typed;
    long long number;
    std::string name, file, key;
  };
  // Names in the client's language, Korean here, with or without their blanks.
  const std::vector<Champion> champions = {
      {"\xEC\x95\x84\xEB\xA6\xAC", 103, "Ahri", "ahri.json", "[F1]"},       // 아리
      {"\xEB\xA6\xAC\xEC\x8B\xA0", 64, "Lee Sin", "lee sin.json", "[F2]"},  // 리신
      {"\xEB\x88\x84\xEB\x88\x84\xEC\x99\x80 \xEC\x9C\x8C\xEB\x9F\xBC\xED\x94\x84", 20,
       "Nunu & Willump", "nunu & willump.json", "[F4]"},  // 누누와 윌럼프
      {"MonkeyKing", 62, "Wukong", "wukong.json", "[F5]"},
  };
  const auto document = [](const Champion& c) {
    return R"({"GameEvents":{"evtCastSpell1":")" + c.key + R"("}})";
  };
  for (std::size_t i = 0; i < champions.size(); ++i) {
    client->setInputSettings(document(champions[i]));
    varlo.writeInput(champions[i].typed + "\n");
    ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kSaved) == i + 1; }))
        << outputs(varlo);
    EXPECT_EQ(readFile(dataFolder() / champions[i].file), document(champions[i]));
  }
  EXPECT_TRUE(client->patches().empty());
  EXPECT_EQ(client->count("GET", "/lol-game-data/assets/v1/champion-summary.json"), 1u);

  std::string told;
  Texts applied;
  for (const auto& c : champions) {
    client->setChampion(c.number);
    told += "Key bindings for " + c.name + " applied\n";
    applied.push_back(plainForm({{"evtCastSpell1", c.key}}));
    ASSERT_TRUE(varlo.waitForOut(told, 30s)) << outputs(varlo);
  }
  EXPECT_EQ(client->patches(), applied);

  // The player changes a key in the client while Wukong is locked in: it stays, and saving
  // Wukong's bindings then keeps it.
  const std::string edited = R"({"GameEvents":{"evtCastSpell1":"[a]"}})";
  client->setInputSettings(edited);
  ASSERT_TRUE(passesGoBy(3)) << outputs(varlo);
  EXPECT_EQ(client->inputSettings(), edited);
  EXPECT_EQ(client->patches(), applied);
  varlo.writeInput("Wukong\n");
  ASSERT_TRUE(eventually([&] { return countOf(varlo.out(), kSaved) == 5; })) << outputs(varlo);
  EXPECT_EQ(readFile(dataFolder() / "wukong.json"), edited);
  EXPECT_EQ(varlo.out(), firstTurnStart() + kSaved + kSaved + kSaved + kSaved + told + kSaved);
  EXPECT_EQ(namesIn(dataFolder()),
            (Texts{"ahri.json", "cache", "lee sin.json", "nunu & willump.json", "wukong.json"}));
  EXPECT_EQ(varlo.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinuxEndToEnd, ::testing::Values(Kind::Linux),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace varlo::e2e
