// varlo.exe under Wine as a Windows player meets it: typing at a real console (Wine's conhost on
// a tmux terminal, keys typed and the screen read through tmux), and user names beyond ASCII.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness.hpp"
#include "support/champion_lists.hpp"
#include "support/files.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::countOf;
using testing::readFile;
using Env = std::map<std::string, std::optional<std::string>>;
using Texts = std::vector<std::string>;

const std::string kToken = "Wine-ConsoleToken_4Kp2-neverShown";
const fs::path kTmux = "/usr/bin/tmux";
const std::string kSaved = "Key bindings saved";
const std::string kUiError = "Error with user interface";
const std::string kWatcherQuit = "Background process quit";
const std::string kPleaseOpen = "Please open the League of Legends client\n";
const std::string kClosed = "The League of Legends client has closed.\n";
const std::string kEndKeyTyped =
    "End of input typed: nothing was saved, and Varlo goes on reading names. To stop Varlo, close "
    "its window or press Ctrl+C.\n";

std::string singleQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A terminal of its own tmux server, running one command; keys are typed into it and its screen
// is read back, long lines joined.
class Terminal {
 public:
  Terminal(const fs::path& folder, const fs::path& script) : socket_(folder / "tmux.sock") {
    run({"new-session", "-d", "-x", "200", "-y", "50", "-s", "varlo", script.string()});
    run({"set-option", "-g", "history-limit", "20000"});
  }
  ~Terminal() { run({"kill-server"}); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Typed in pieces that each fit in one tmux command, cut only where a character begins.
  void type(const std::string& text) {
    constexpr std::size_t kPiece = 4000;
    for (std::size_t begin = 0; begin < text.size();) {
      std::size_t end = std::min(begin + kPiece, text.size());
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      run({"send-keys", "-t", "varlo", "-l", text.substr(begin, end - begin)});
      begin = end;
    }
  }
  // A key by its tmux name: Enter, C-j.
  void press(const std::string& key) { run({"send-keys", "-t", "varlo", key}); }
  std::string screen() { return run({"capture-pane", "-p", "-J", "-S", "-", "-t", "varlo"}); }
  // Lets Ctrl+Z reach the console, as it does on Windows, instead of the terminal turning it into
  // a signal that Wine ignores. Once the program runs: Wine sets the terminal's modes at start.
  void passCtrlZ() {
    const std::string tty =
        withoutLineEnd(run({"display-message", "-p", "-t", "varlo", "#{pane_tty}"}));
    ChildProcess stty({"/bin/sh", {"-c", "stty -isig < '" + tty + "'"}, {}, {}});
    EXPECT_EQ(stty.wait(10s), 0) << stty.err();
  }
  // Whether the terminal's command still runs: the session ends with it.
  bool running() { return status({"has-session", "-t", "varlo"}) == 0; }
  // The pane's title, which Wine's console sets through the terminal when a program sets the
  // console window's title.
  std::string title() {
    return withoutLineEnd(run({"display-message", "-p", "-t", "varlo", "#{pane_title}"}));
  }
  // The screen's last line that holds more than blanks.
  std::string lastLine() {
    const std::string text = screen();
    auto end = text.find_last_not_of(" \n");
    if (end == std::string::npos) return "";
    auto begin = text.rfind('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin + 1));
  }

 private:
  static std::string withoutLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  std::string run(std::vector<std::string> args) {
    ChildProcess tmux({kTmux, withSocket(std::move(args)), {{"LC_ALL", "C.UTF-8"}}, {}});
    tmux.wait(10s);
    return tmux.out();
  }
  int status(std::vector<std::string> args) {
    ChildProcess tmux({kTmux, withSocket(std::move(args)), {{"LC_ALL", "C.UTF-8"}}, {}});
    return tmux.wait(10s).value_or(-1);
  }
  std::vector<std::string> withSocket(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-u", "-f", "/dev/null", "-S", socket_.string()});
    return args;
  }

  fs::path socket_;
};

// The simulators and the stand-in wmic.exe under one scratch folder, the game client in champion
// select with no champion locked in (the watcher asks once a second).
class WineEndToEnd : public WineTest {
 protected:
  void SetUp() override {
    WineTest::SetUp();
    if (!ready()) return;
    for (const auto& folder : {bin, work}) fs::create_directories(folder);
    root.write("authority.pem", staticData.authorityPem());
    ASSERT_EQ(trustInPrefix(wine, root.path() / "authority.pem"), "");
    fs::copy_file(wine.helpers / "varlo_test_child.exe", bin / "wmic.exe");
    client.setPhase("ChampSelect");
    client.setChampion(0);
    root.write("bin/listing", wmicListing(kToken, client.port()));
  }

  void TearDown() override {
    expectTokenKept(runs, kToken);
    runs.clear();
    terminal.reset();
    if (!users.empty() && users.back() != kWineUser) logOn(kWineUser);
    fs::remove_all(dataFolder(kWineUser));
    for (const auto& user : users) {
      fs::remove_all(user == kWineUser ? dataFolder(user)
                                       : dataFolder(user).parent_path().parent_path());
    }
  }

  fs::path dataFolder(const std::string& user) {
    return wine.prefix / "drive_c/users" / testing::fromUtf8(user) / "Documents/VarloData";
  }

  // Windows sets USERNAME and USERPROFILE from the logged-on user's volatile environment, where
  // Wine has put the name that the prefix was made for and its folder; each test's user takes
  // that place for the test, with the profile folder `C:\users\<profile>`, by default the one
  // named after the user.
  void logOn(const std::string& user, std::string profile = "") {
    users.push_back(user);
    if (profile.empty()) profile = user;
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"USERNAME", user},
          std::pair<std::string, std::string>{"USERPROFILE", "C:\\users\\" + profile}}) {
      ChildProcess reg({wine.launcher,
                        {"reg", "add", "HKCU\\Volatile Environment", "/v", name, "/d", value, "/f"},
                        environment(user),
                        {}});
      ASSERT_EQ(reg.wait(60s), 0) << reg.err();
    }
  }

  Env environment(const std::string& user) {
    Env env = wine.environment();
    env["USER"] = env["USERNAME"] = user;
    env["WINEPATH"] = windowsPath(bin);
    env["LC_ALL"] = "C.UTF-8";
    env["VARLO_DATA_DRAGON_URL"] = "https://localhost:" + std::to_string(staticData.port()) + "/";
    unsetProxies(env);
    return env;
  }

  // varlo.exe under Wine with its standard streams as pipes.
  ChildProcess& startPiped(const std::string& user, const std::string& profile = "") {
    logOn(user, profile);
    runs.push_back(std::make_unique<ChildProcess>(ChildProcess::Options{
        wine.launcher, {windowsPath(wine.program)}, environment(user), work}));
    return *runs.back();
  }

  // varlo.exe under Wine on a terminal, its log lines going to the file "err.log"; `changes`
  // change its environment.
  Terminal& startOnTerminal(const std::string& user, const Env& changes = {}) {
    if (!fs::exists(kTmux)) ADD_FAILURE() << kTmux << " is missing (Debian package tmux)";
    logOn(user);
    std::string unset, set;
    Env env = environment(user);
    for (const auto& [name, value] : changes) env[name] = value;
    for (const auto& [name, value] : env) {
      if (value) set += " " + singleQuoted(name + "=" + *value);
      if (!value) unset += " -u " + name;
    }
    std::string script = "cd " + singleQuoted(work.string()) + " && exec env" + unset + set;
    script += " " + singleQuoted(wine.launcher.string()) + " " +
              singleQuoted(windowsPath(wine.program)) + " 2>" +
              singleQuoted((root.path() / "err.log").string()) + "\n";
    terminal =
        std::make_unique<Terminal>(root.path(), root.writeScript("varlo-on-terminal", script));
    return *terminal;
  }
  std::string logged() {
    return fs::exists(root.path() / "err.log") ? readFile(root.path() / "err.log") : "";
  }

  testing::ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  GameClientInProcess client{kToken};
  const fs::path bin = root.path() / "bin";
  const fs::path work = root.path() / "work";
  std::vector<std::string> users;
  std::vector<std::unique_ptr<ChildProcess>> runs;
  std::unique_ptr<Terminal> terminal;
};

std::string shown(Terminal& terminal, const std::string& log) {
  return "\nscreen:\n" + terminal.screen() + "\nstderr:\n" + log;
}

// Whether the window's title comes to tell `state` within a few seconds.
bool titleTells(Terminal& terminal, const std::string& state) {
  const std::string title = "Varlo " VARLO_VERSION " - " + state;
  return eventually([&] { return terminal.title() == title; }, 10s);
}

TEST_P(WineEndToEnd, LinesTypedAtTheConsoleAreSavedWhenEnterIsPressed) {
  const std::string user = "\xE6\x9D\x8E\xE9\x9B\xB7";  // 李雷
  client.setChampionSummary(testing::koreanChampionSummary());
  auto& screen = startOnTerminal(user);
  const auto banners = [&] { return countOf(screen.screen(), kBannerStart); };
  const auto saves = [&] { return countOf(screen.screen(), kSaved); };
  ASSERT_TRUE(eventually([&] { return banners() == 1; }, 60s)) << shown(screen, logged());
  EXPECT_TRUE(titleTells(screen, "ready")) << screen.title();
  EXPECT_NE(screen.screen().find("C:/Users/" + user + "/Documents/VarloData\n"), std::string::npos)
      << screen.screen();
  const fs::path folder = dataFolder(user);

  // The first key may take seconds to be echoed while Wine starts its desktop process.
  screen.type("Ahri");
  ASSERT_TRUE(eventually([&] { return screen.lastLine() == "Ahri"; }, 30s))
      << shown(screen, logged());
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return saves() == 1; })) << shown(screen, logged());
  screen.type("\xC3\x89lise");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return saves() == 2; })) << shown(screen, logged());
  // A name in the client's language, Korean here: saved under the English name.
  screen.type("\xEC\xB9\xB4\xEC\x9D\xB4\xEC\x82\xAC");  // 카이사
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return saves() == 3; })) << shown(screen, logged());
  EXPECT_TRUE(fs::exists(folder / "kai'sa.json")) << shown(screen, logged());

  // Long lines, blanks and then a name, around the 1,024 units of one console read.
  struct Long {
    std::size_t length;
    std::string name;
    std::string file;
  };
  for (const auto& line : {Long{300, "Ashe", "ashe.json"}, Long{1023, "Lulu", "lulu.json"},
                           Long{1024, "Jinx", "jinx.json"}, Long{1100, "Sona", "sona.json"},
                           Long{5000, "Zed", "zed.json"}, Long{100000, "Vi", "vi.json"}}) {
    SCOPED_TRACE(line.length);
    const auto wanted = saves() + 1;
    screen.type(std::string(line.length - line.name.size(), ' ') + line.name);
    screen.press("Enter");
    // The file is watched rather than the screen, whose history grows by the whole line: under
    // Wine the console echoes some 3,500 characters a second.
    ASSERT_TRUE(eventually([&] { return fs::exists(folder / line.file); }, 120s))
        << shown(screen, logged());
    EXPECT_TRUE(eventually([&] { return saves() == wanted; })) << shown(screen, logged());
  }

  // A line feed typed inside a line (Ctrl+J) does not end it; only Enter does.
  screen.type("Annie");
  screen.press("C-j");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return saves() == 10; })) << shown(screen, logged());

  // An empty line ends the turn.
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return banners() == 2; })) << shown(screen, logged());
  EXPECT_EQ(logTexts(logged()), Texts{kUiError});

  // A turn that ends while a line is half typed does not wait for Enter; the half line is
  // dropped. The turn ends when the watcher fails on a reply it cannot read, and the next one
  // begins after the calm pause that follows, through which the title waits for the client.
  screen.type("Ah");
  ASSERT_TRUE(eventually([&] { return screen.lastLine() == "Ah"; })) << shown(screen, logged());
  client.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, "not a session"});
  ASSERT_TRUE(eventually([&] { return logged().find(kWatcherQuit) != std::string::npos; }))
      << shown(screen, logged());
  EXPECT_TRUE(titleTells(screen, "waiting for the League of Legends client")) << screen.title();
  client.setRawReply("/lol-gameflow/v1/session", std::nullopt);
  ASSERT_TRUE(eventually([&] { return banners() == 3; }, 25s)) << shown(screen, logged());
  EXPECT_TRUE(titleTells(screen, "ready")) << screen.title();
  screen.type("Teemo");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return saves() == 11; })) << shown(screen, logged());

  EXPECT_EQ(
      testing::namesIn(folder),
      (Texts{"ahri.json", "annie.json", "ashe.json", "cache", "jinx.json", "kai'sa.json",
             "lulu.json", "sona.json", "teemo.json", "vi.json", "zed.json", "\xC3\xA9lise.json"}));
  EXPECT_EQ(logTexts(logged()), (Texts{kUiError, kWatcherQuit}));
  EXPECT_EQ(client.count("GET", "/lol-game-settings/v1/input-settings"), 11u);
}

// A line is used whole or not at all: the end-of-input key (Ctrl+Z, Enter) saves nothing and the
// console goes on; a line cut short when the client closes is not used, nor its rest; and lines
// typed while no client is open are answered at once and never run in a later turn.
TEST_P(WineEndToEnd, ACutLineIsNotUsedAndLinesTypedWithoutAClientAreAnsweredAtOnce) {
  auto& screen = startOnTerminal(kWineUser);
  const auto count = [&](const std::string& text) { return countOf(screen.screen(), text); };
  ASSERT_TRUE(eventually([&] { return count(kBannerStart) == 1; }, 60s)) << shown(screen, logged());
  screen.passCtrlZ();
  // The first key may take seconds to be echoed while Wine starts its desktop process.
  screen.press("C-z");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return count(kEndKeyTyped) == 1; }, 30s)) << shown(screen, logged());
  screen.type("Ahri");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return count(kSaved) == 1; })) << shown(screen, logged());

  // The client closes while "Lee Sin" is half typed; the rest of the line is typed after it.
  screen.type("Lee S");
  ASSERT_TRUE(eventually([&] { return screen.lastLine() == "Lee S"; })) << shown(screen, logged());
  root.write("bin/listing", "");
  client.setRawReply("/lol-gameflow/v1/session", sim::RawReply{200, "not a session"});
  ASSERT_TRUE(eventually([&] { return count(kClosed + kPleaseOpen) == 1; }))
      << shown(screen, logged());
  screen.type("in");
  screen.press("Enter");
  const std::string notUsed =
      "\"in\" was not used: the line was cut off when the client stopped "
      "answering. Type the whole line again.\n";
  ASSERT_TRUE(eventually([&] { return count(notUsed) == 1; })) << shown(screen, logged());
  screen.type("Zed");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return count(kPleaseOpen) == 2; })) << shown(screen, logged());
  screen.press("C-z");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return count(kEndKeyTyped) == 2; })) << shown(screen, logged());

  // The client comes back: nothing typed meanwhile runs, and the console answers as before.
  root.write("bin/listing", wmicListing(kToken, client.port()));
  client.setRawReply("/lol-gameflow/v1/session", std::nullopt);
  ASSERT_TRUE(eventually([&] { return count(kBannerStart) == 2; })) << shown(screen, logged());
  screen.type("Lux");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return count(kSaved) == 2; })) << shown(screen, logged());

  EXPECT_EQ(testing::namesIn(dataFolder(kWineUser)), (Texts{"ahri.json", "cache", "lux.json"}));
  EXPECT_EQ(client.count("GET", "/lol-game-settings/v1/input-settings"), 2u);
  EXPECT_EQ(logTexts(logged()), Texts{kWatcherQuit});
}

// A start-up failure in a console window of its own (a double-clicked varlo.exe) says what
// failed and what to do, and keeps the window open until Enter is pressed.
TEST_P(WineEndToEnd, AFatalExitInAConsoleOfItsOwnWaitsForEnter) {
  testing::DeadPort dead;
  auto& screen = startOnTerminal(
      kWineUser,
      {{"VARLO_DATA_DRAGON_URL", "https://localhost:" + std::to_string(dead.port()) + "/"}});
  const std::string told =
      "Varlo could not get the list of champions and has none saved: it needs the internet once "
      "to fetch it. Check your internet connection, then start Varlo again.\nPress Enter to close "
      "this window.\n";
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), told) == 1; }, 60s))
      << shown(screen, logged());
  EXPECT_EQ(logTexts(logged()), Texts{"Fatal error, closing program. Code: 101"});
  EXPECT_TRUE(screen.running());
  screen.press("Enter");
  EXPECT_TRUE(eventually([&] { return !screen.running(); })) << shown(screen, logged());
}

// A champion whose name holds a blank is saved under the whole name. The window's title tells what
// was applied to whom, that the client refused the keys while it does, and that Varlo is ready
// again when champion select is over.
TEST_P(WineEndToEnd, AMultiWordNameIsSavedWholeAndTheTitleTellsWhatWasApplied) {
  client.setChampion(103);  // Ahri, for whom nothing is saved: the client's keys become the default
  client.setPatchStatus(500);
  auto& screen = startOnTerminal(kWineUser);
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), kBannerStart) == 1; }, 60s))
      << shown(screen, logged());
  EXPECT_TRUE(titleTells(screen, "keys could not be applied to Ahri")) << shown(screen, logged());
  client.setPatchStatus(200);
  EXPECT_TRUE(titleTells(screen, "default keys applied to Ahri")) << shown(screen, logged());
  screen.type("Lee Sin");
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), kSaved) == 1; }))
      << shown(screen, logged());
  EXPECT_EQ(testing::namesIn(dataFolder(kWineUser)),
            (Texts{"cache", "default.json", "lee sin.json"}));

  client.setChampion(64);
  EXPECT_TRUE(titleTells(screen, "Lee Sin keys applied")) << shown(screen, logged());
  // A stray Enter ends the turn; the next one, in the same champion select, tells nothing again
  // and keeps the title.
  const auto asked = [&] { return client.count("GET", "/lol-champ-select/v1/current-champion"); };
  screen.press("Enter");
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), kBannerStart) == 2; }))
      << shown(screen, logged());
  const auto passes = asked();
  ASSERT_TRUE(eventually([&] { return asked() >= passes + 2; })) << shown(screen, logged());
  EXPECT_EQ(screen.title(), "Varlo " VARLO_VERSION " - Lee Sin keys applied");
  client.setPhase("Lobby");
  EXPECT_TRUE(titleTells(screen, "ready")) << shown(screen, logged());
  for (const std::string line :
       {"Default key bindings applied to Ahri\n", "Key bindings for Lee Sin applied\n"}) {
    EXPECT_EQ(countOf(screen.screen(), line), 1u) << screen.screen();
  }
  auto logs = logTexts(logged());
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.front(), "unable to set keybindings");
  std::erase(logs, "unable to set keybindings");
  EXPECT_EQ(logs, Texts{kUiError});
}

// The Windows program follows the client's event socket: in the lobby it asks nothing after its
// first pass, and the start of a champion select with a champion locked gets its keys at once,
// where asking would have waited up to 10 seconds.
TEST_P(WineEndToEnd, TheClientsEventsBringTheKeysAtOnce) {
  client.setPhase("Lobby");
  client.setSocketStatus(101);
  auto& screen = startOnTerminal(kWineUser);
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), kBannerStart) == 1; }, 60s))
      << shown(screen, logged());
  const char* session = "/lol-gameflow/v1/session";
  ASSERT_TRUE(eventually([&] { return client.followed() && client.count("GET", session) > 0; }))
      << shown(screen, logged());
  std::this_thread::sleep_for(1s);
  const auto asked = client.apiRequests().size();
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(client.apiRequests().size(), asked);

  const auto changed = std::chrono::steady_clock::now();
  client.setChampion(103);
  client.setPhase("ChampSelect");
  ASSERT_TRUE(eventually([&] { return !client.patches().empty(); }, 10s))
      << shown(screen, logged());
  EXPECT_LT(std::chrono::steady_clock::now() - changed, 3s);
  EXPECT_TRUE(titleTells(screen, "default keys applied to Ahri")) << shown(screen, logged());
  EXPECT_EQ(logged(), "");
}

// The console's commands show Korean text as typed, and /folder starts Explorer (a stand-in that
// records its arguments) with the data folder's path as one argument.
TEST_P(WineEndToEnd, CommandsAtTheConsoleListKoreanNamesAndOpenTheFolderInExplorer) {
  fs::copy_file(wine.helpers / "varlo_test_child.exe", bin / "explorer.exe");
  client.setChampionSummary(testing::koreanChampionSummary());
  auto& screen = startOnTerminal(kWineUser);
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), kBannerStart) == 1; }, 60s))
      << shown(screen, logged());
  const std::string word = "\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4";  // 가나다, no champion's name
  // 아리 (Ahri), 카이사 (Kai'Sa), the word; then the commands, one line each.
  for (const auto& line :
       Texts{"\xEC\x95\x84\xEB\xA6\xAC", "\xEC\xB9\xB4\xEC\x9D\xB4\xEC\x82\xAC", word}) {
    screen.type(line);
    screen.press("Enter");
  }
  ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), kSaved) == 3; }))
      << shown(screen, logged());
  for (const std::string line : {"/list", "/show \xEC\x95\x84\xEB\xA6\xAC", "/folder"}) {
    screen.type(line);
    screen.press("Enter");
  }
  const std::string folder = "C:/Users/" + kWineUser + "/Documents/VarloData";
  ASSERT_TRUE(eventually([&] { return fs::exists(bin / "arguments"); })) << shown(screen, logged());
  EXPECT_EQ(readFile(bin / "arguments"),
            "C:\\Users\\" + kWineUser + "\\Documents\\VarloData" + std::string(1, '\0'));
  ASSERT_TRUE(eventually([&] { return screen.lastLine() == folder; })) << shown(screen, logged());

  const std::string text = screen.screen();
  for (const auto& line :
       Texts{"Ahri: Q [q]  W [w]  E [e]  R [r]\n", "Kai'Sa: Q [q]  W [w]  E [e]  R [r]\n",
             "(enter /remove and the word to remove one): " + word + "\n",
             "Key bindings saved for Ahri:\n",
             "self                  [Alt][q],   [Alt][w],   [Alt][e]    [Alt][r]\n",
             // The first greeting of a run tells of /help.
             kBanner + kHelpHint}) {
    EXPECT_EQ(countOf(text, line), 1u) << line << shown(screen, logged());
  }
  EXPECT_EQ(countOf(text, kBannerStart), 1u);
  EXPECT_EQ(logged(), "");
}

// Windows opens a device for a file named after one ("con.json" is the console): such names are
// answered at once as names that cannot be saved, a device file placed by hand is never read,
// and the console reads on. Quotes around a name are dropped.
TEST_P(WineEndToEnd, DeviceNamesAndQuotedNamesAreAnsweredAtOnceAndTheConsoleReadsOn) {
  fs::create_directories(dataFolder(kWineUser));
  std::ofstream(dataFolder(kWineUser) / "Aux.json", std::ios::binary) << "{}";
  client.setChampionSummary(testing::koreanChampionSummary());
  auto& screen = startOnTerminal(kWineUser);
  const auto banners = [&] { return countOf(screen.screen(), kBannerStart); };
  ASSERT_TRUE(eventually([&] { return banners() == 1; }, 60s)) << shown(screen, logged());
  const std::string cannot = "\": it cannot be a file name.\n";
  struct Line {
    std::string typed, answer;
  };
  for (const auto& line :
       std::vector<Line>{{"/show con", "No key bindings can be saved under \"con" + cannot},
                         {"/remove nul", "No key bindings can be saved under \"nul" + cannot},
                         {"/show Aux", "No key bindings can be saved under \"aux" + cannot},
                         {"/list",
                          "No key bindings saved yet. Enter a champion name to save the client's "
                          "current keys for it.\n"},
                         {"/show \"Lee Sin\"",
                          "Nothing is saved for Lee Sin; champion select applies the "
                          "default keys to Lee Sin.\n"},
                         {"\"default\"", kSaved + "\n"},
                         {"con", "No key bindings can be saved under \"con" + cannot},
                         {"\"Lee Sin\"", kSaved + "\n"}}) {
    SCOPED_TRACE(line.typed);
    const auto before = countOf(screen.screen(), line.answer);
    screen.type(line.typed);
    screen.press("Enter");
    ASSERT_TRUE(eventually([&] { return countOf(screen.screen(), line.answer) > before; }))
        << shown(screen, logged());
    // A word that cannot be saved ends the turn, as any line that cannot be used.
    if (line.typed == "con") {
      ASSERT_TRUE(eventually([&] { return banners() == 2; })) << shown(screen, logged());
    }
  }
  EXPECT_EQ(testing::namesIn(dataFolder(kWineUser)),
            (Texts{"Aux.json", "cache", "default.json", "lee sin.json"}));
  EXPECT_EQ(readFile(dataFolder(kWineUser) / "Aux.json"), "{}");
  EXPECT_EQ(banners(), 2u);
  // The greeting of the later turn is the banner alone.
  EXPECT_EQ(countOf(screen.screen(), kHelpHint), 1u) << shown(screen, logged());
  EXPECT_EQ(logTexts(logged()), Texts{kUiError});
}

// The data folder lies under the Windows user's own folder, whatever letters the name holds.
TEST_P(WineEndToEnd, UserNamesBeyondAsciiGetTheirOwnDataFolder) {
  const std::string ahri = R"({"GameEvents":{"evtCastSpell1":"[F1]"}})";
  client.setChampion(103);
  for (const std::string user : {"J\xC3\xBCrgen", "Zo\xC3\xAB", "Ana Maria"}) {
    SCOPED_TRACE(user);
    fs::create_directories(dataFolder(user));
    std::ofstream(dataFolder(user) / "ahri.json", std::ios::binary) << ahri;
    const auto sent = client.patches().size();
    auto& varlo = startPiped(user);
    ASSERT_TRUE(eventually([&] { return client.patches().size() > sent; })) << varlo.err();
    EXPECT_EQ(client.patches().back(), plainForm({{"evtCastSpell1", "[F1]"}}));
    varlo.writeInput("Default\n");
    ASSERT_TRUE(varlo.waitForOut(kSaved + "\n", 30s)) << varlo.out() << varlo.err();
    EXPECT_TRUE(
        varlo.out().starts_with("C:/Users/" + user + "/Documents/VarloData\n" + kBannerStart))
        << varlo.out();
    EXPECT_EQ(testing::namesIn(dataFolder(user)), (Texts{"ahri.json", "cache", "default.json"}));
    EXPECT_EQ(varlo.err(), "");
    varlo.kill();
  }
}

// A profile folder that is not named after the user, as after an account was renamed: the data
// folder lies in the profile, and one that the user's name already holds stays where it is.
TEST_P(WineEndToEnd, TheDataFolderIsInTheProfileUnlessTheFolderUnderTheUserNameHoldsIt) {
  const std::string user = "Renamed";
  client.setChampion(103);
  {
    auto& varlo = startPiped(user, kWineUser);
    ASSERT_TRUE(varlo.waitForOut(kBannerStart, 60s)) << varlo.out() << varlo.err();
    varlo.writeInput("Ahri\n");
    ASSERT_TRUE(varlo.waitForOut(kSaved + "\n", 30s)) << varlo.out() << varlo.err();
    EXPECT_TRUE(varlo.out().starts_with("C:\\users\\" + kWineUser + "/Documents/VarloData\n" +
                                        kBannerStart))
        << varlo.out();
    EXPECT_TRUE(fs::exists(dataFolder(kWineUser) / "ahri.json"));
    EXPECT_FALSE(fs::exists(wine.prefix / "drive_c/users" / user));
    EXPECT_EQ(varlo.err(), "");
    varlo.kill();
  }

  const std::string ahri = R"({"GameEvents":{"evtCastSpell1":"[F1]"}})";
  fs::create_directories(dataFolder(user));
  std::ofstream(dataFolder(user) / "ahri.json", std::ios::binary) << ahri;
  const auto sent = client.patches().size();
  auto& varlo = startPiped(user, kWineUser);
  ASSERT_TRUE(eventually([&] { return client.patches().size() > sent; })) << varlo.err();
  EXPECT_EQ(client.patches().back(), plainForm({{"evtCastSpell1", "[F1]"}}));
  EXPECT_TRUE(varlo.out().starts_with("C:/Users/" + user + "/Documents/VarloData\n" + kBannerStart))
      << varlo.out();
  EXPECT_EQ(varlo.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, WineEndToEnd, ::testing::Values(Kind::WineWmic),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace varlo::e2e
