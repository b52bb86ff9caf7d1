#include "harness.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>
#include <thread>

#include "support/champion_lists.hpp"

namespace varlo::e2e {

std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::Linux:
      return "linux";
    case Kind::Windows:
      return "windows";
    case Kind::Mac:
      return "mac";
    case Kind::WineWmic:
      return "wine_wmic";
    case Kind::WineSnapshot:
      return "wine_snapshot";
  }
  // Reached only for a value outside the enumerators, since each of them returns above.
  return "unknown";
}

bool isWine(Kind kind) {
  return kind == Kind::WineWmic || kind == Kind::WineSnapshot;
}

std::filesystem::path programFor(Kind kind) {
  switch (kind) {
    case Kind::Linux:
      return VARLO_LINUX_KIND_PROGRAM;
    case Kind::Windows:
      return VARLO_WINDOWS_KIND_PROGRAM;
    case Kind::Mac:
      return VARLO_MAC_KIND_PROGRAM;
    case Kind::WineWmic:
    case Kind::WineSnapshot: {
      // Both Wine kinds run the same program, and the setup is read again at each call. Without a
      // complete setup the path is empty, which callers take as "no program of this kind".
      auto wine = wineSetup();
      return wine ? wine->program : std::filesystem::path();
    }
  }
  return {};
}

namespace {

// Looks through PATH as a shell would and gives the first executable candidate, or an empty path.
// With "/a:/bin" the folders are cut at 0 to 2 and 3 to 7; then `begin` is 8, past the size of 7,
// and the loop ends.
std::filesystem::path onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t begin = 0;
  while (begin <= folders.size()) {
    // Without a further colon `find` gives npos, which `min` turns into the end of the string, so
    // the last folder is handled like the others.
    auto end = std::min(folders.find(':', begin), folders.size());
    std::filesystem::path candidate =
        std::filesystem::path(folders.substr(begin, end - begin)) / program;
    // An empty or relative PATH entry gives a relative candidate, which is passed over, so the
    // result does not depend on the working folder.
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return {};
}

}  // namespace

std::filesystem::path WineSetup::documents() const {
  return prefix / "drive_c/users" / kWineUser / "Documents";
}

std::map<std::string, std::optional<std::string>> WineSetup::environment() const {
  // Wine takes the Windows user name, USERNAME included, from USER.
  return {{"WINEPREFIX", prefix.string()},
          {"WINEDEBUG", "-all"},
          {"WINEDLLOVERRIDES", "mscoree,mshtml="},
          {"WINEPATH", std::nullopt},
          {"USER", kWineUser},
          {"USERNAME", kWineUser}};
}

std::optional<WineSetup> wineSetup() {
  const char* program = std::getenv("VARLO_WINE_PROGRAM");
  const char* helpers = std::getenv("VARLO_WINE_HELPERS");
  const char* prefix = std::getenv("VARLO_WINE_PREFIX");
  auto launcher = onPath("wine");
  // A variable set to the empty string counts as unset, and a single missing piece makes the whole
  // setup missing.
  if (!program || !*program || !helpers || !*helpers || !prefix || !*prefix || launcher.empty()) {
    return std::nullopt;
  }
  return WineSetup{launcher, std::filesystem::absolute(program), std::filesystem::absolute(helpers),
                   std::filesystem::absolute(prefix)};
}

void WineTest::SetUp() {
  auto setup = wineSetup();
  if (!setup) {
    // The bare presence of the variable, even empty, shows that a Wine run was meant, so an
    // incomplete setup fails here instead of being skipped unnoticed. Both macros return from this
    // function, so `wine` is assigned only from a complete setup.
    if (std::getenv("VARLO_WINE_PROGRAM")) FAIL() << "the Wine setup is incomplete";
    GTEST_SKIP() << "scripts/test-windows runs this under Wine";
  }
  wine = *setup;
}

std::string trustInPrefix(const WineSetup& wine, const std::filesystem::path& authority) {
  testing::ChildProcess trust(
      {wine.launcher,
       {windowsPath(wine.helpers / "varlo_trust_authority.exe"), windowsPath(authority)},
       wine.environment(),
       {}});
  // An empty string means success; any result of the wait other than 0 gives a text that ends with
  // the helper's standard error.
  return trust.wait(60s) == 0 ? "" : "the authority was not trusted: " + trust.err();
}

std::string windowsPath(const std::filesystem::path& path) {
  // The slashes stay as they are: "/tmp/a.pem" becomes "Z:/tmp/a.pem".
  return "Z:" + std::filesystem::absolute(path).string();
}

std::vector<std::string> GameClient::patches() const {
  std::vector<std::string> bodies;
  for (const auto& request : requests()) {
    if (request.method == "PATCH" && request.path == "/lol-game-settings/v1/input-settings") {
      bodies.push_back(request.body);
    }
  }
  return bodies;
}

bool GameClient::followed() const {
  for (const auto& topics : sockets().open) {
    // Both topics have to be on the same socket; two sockets with one topic each do not count.
    if (topics.contains("OnJsonApiEvent_lol-gameflow_v1_gameflow-phase") &&
        topics.contains("OnJsonApiEvent_lol-champ-select_v1_session")) {
      return true;
    }
  }
  return false;
}

std::vector<sim::RecordedRequest> GameClient::apiRequests() const {
  auto all = requests();
  std::erase_if(all, [](const auto& request) { return request.path == "/"; });
  return all;
}

int initialSocketStatus() {
  const char* status = std::getenv("VARLO_E2E_SOCKET_STATUS");
  return status && *status ? std::atoi(status) : 101;
}

std::size_t GameClient::count(const std::string& method, const std::string& path) const {
  std::size_t found = 0;
  for (const auto& request : requests()) {
    if (request.method == method && request.path == path) ++found;
  }
  return found;
}

GameClientProcess::GameClientProcess(const std::string& token, std::chrono::seconds portOpensAfter,
                                     sim::BeforeListening before) {
  std::vector<std::string> args{"--remoting-auth-token=" + token};
  // Without a delay `before` has no effect, as there is no time before listening to speak of.
  if (portOpensAfter.count() > 0) {
    args.push_back("--listen-after=" + std::to_string(portOpensAfter.count()));
    if (before == sim::BeforeListening::reset) args.push_back("--before-listening=reset");
  }
  process_ = std::make_unique<testing::ChildProcess>(
      testing::ChildProcess::Options{VARLO_GAME_CLIENT_PROGRAM, args, {}, {}});
  // The first line: "LeagueClientUx serving https://127.0.0.1:P/ control http://127.0.0.1:C/".
  static const std::regex serving(
      R"(https://127\.0\.0\.1:(\d+)/ control http://127\.0\.0\.1:(\d+)/\n)");
  std::smatch match;
  // The pattern ends with the newline, so a line that has been read only in part is not accepted.
  // Group 1 is the API port and group 2 the control port.
  auto listening = [&](const std::string& out, const std::string&) {
    return std::regex_search(out, match, serving);
  };
  if (!process_->waitFor(listening, 30s)) {
    throw std::runtime_error("LeagueClientUx did not start: " + process_->err());
  }
  port_ = std::stoi(match[1]);
  control_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(match[2]));
  // Comes last because it goes through `control_`, which has to exist by then. Nothing is sent for
  // 101.
  if (const int status = initialSocketStatus(); status != 101) setSocketStatus(status);
}

void GameClientProcess::closeSockets(bool abrupt) {
  auto response =
      control_->Post(abrupt ? "/control/close-sockets?abrupt=1" : "/control/close-sockets");
  // httplib gives a result without a response when the connection itself fails, so that is tested
  // before the status is read.
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint did not close its sockets");
  }
}

sim::EventSockets::Counts GameClientProcess::sockets() const {
  auto response = control_->Get("/control/sockets");
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint gave no sockets");
  }
  const auto counts = nlohmann::json::parse(response->body);
  // The topics start empty and are filled below, one set for each open socket.
  sim::EventSockets::Counts parsed{counts["opened"], counts["refused"], {}};
  for (const auto& topics : counts["open"]) {
    parsed.open.push_back(topics.get<std::set<std::string>>());
  }
  return parsed;
}

void GameClientProcess::put(const std::string& path, const std::string& body) {
  auto response = control_->Put(path, body, "text/plain");
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint refused " + path);
  }
}

// `path` is appended directly, so it must begin with a slash. A 404 for
// "/lol-champ-select/v1/current-champion" is put to
// "/control/reply/lol-champ-select/v1/current-champion?status=404", with the reply's body as the
// request's body.
void GameClientProcess::setRawReply(const std::string& path,
                                    const std::optional<sim::RawReply>& reply) {
  if (reply)
    return put("/control/reply" + path + "?status=" + std::to_string(reply->status), reply->body);
  auto response = control_->Delete("/control/reply" + path);
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint refused to clear " + path);
  }
}

std::string GameClientProcess::inputSettings() const {
  auto response = control_->Get("/control/settings");
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint gave no input settings");
  }
  return response->body;
}

// Asks the simulator anew at each call, so `patches`, `count` and `apiRequests` each see the
// requests up to that moment.
std::vector<sim::RecordedRequest> GameClientProcess::requests() const {
  auto response = control_->Get("/control/requests");
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint gave no requests");
  }
  std::vector<sim::RecordedRequest> requests;
  for (const auto& entry : nlohmann::json::parse(response->body)) {
    sim::RecordedRequest request{entry["method"], entry["path"], {}, entry["body"], entry["phase"]};
    for (const auto& header : entry["headers"]) request.headers.emplace_back(header[0], header[1]);
    requests.push_back(std::move(request));
  }
  return requests;
}

// The options point into `root`, so the folder must last as long as the service reads from it.
// Only 15.12.1 gets a champion list; 15.11.1 is merely named among the versions.
sim::StaticDataSimulator::Options championData(const testing::ScratchFolder& root) {
  std::filesystem::create_directories(root.path() / "static/api");
  std::filesystem::create_directories(root.path() / "static/cdn/15.12.1/data/en_US");
  root.write("static/api/versions.json", R"(["15.12.1","15.11.1"])");
  root.write("static/cdn/15.12.1/data/en_US/champion.json", testing::englishChampionList());
  return {root.path() / "static"};
}

std::string wmicListing(const std::string& token, int port) {
  // The padding blanks and the doubled carriage returns belong to the form: the port is followed
  // by a quote, blanks and line ends, not by the end of the text.
  return "CommandLine  \r\r\n\"C:/Riot Games/LeagueClientUx.exe\" \"--remoting-auth-token=" +
         token + "\" \"--app-port=" + std::to_string(port) + "\"  \r\r\n\r\r\n";
}

std::string macListing(const std::string& token, int port) {
  // The second line is the grep process itself: it names LeagueClientUx but has neither token nor
  // port, so the program has to tell it from the client. The client's path contains blanks, too.
  return "81234 ??         3:02.11 /Applications/League of Legends.app/Contents/LoL/"
         "League of Legends.app/Contents/MacOS/LeagueClientUx --remoting-auth-token=" +
         token + " --app-port=" + std::to_string(port) +
         "\n81377 ttys001    0:00.00 grep LeagueClientUx\n";
}

testing::ChildProcess::Options macKindRun(const std::filesystem::path& root, int staticDataPort) {
  std::map<std::string, std::optional<std::string>> env{
      {"HOME", (root / "home").string()},
      {"SSL_CERT_FILE", (root / "authority.pem").string()},
      {"VARLO_DATA_DRAGON_URL", "https://127.0.0.1:" + std::to_string(staticDataPort) + "/"},
      {"PATH", (root / "bin").string() + ":/usr/bin:/bin"}};
  unsetProxies(env);
  return {programFor(Kind::Mac), {}, env, root};
}

void unsetProxies(std::map<std::string, std::optional<std::string>>& env) {
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    // The entry has to be present with no value, since that is what asks for removal; an existing
    // entry is overwritten.
    env[proxy] = std::nullopt;
  }
}

void expectTokenKept(const std::vector<std::unique_ptr<testing::ChildProcess>>& runs,
                     const std::string& token) {
  for (const auto& run : runs) {
    // The messages leave out the output itself. As these are EXPECT checks, the remaining runs are
    // still looked at after a failure.
    EXPECT_EQ(run->out().find(token), std::string::npos) << "the token reached stdout";
    EXPECT_EQ(run->err().find(token), std::string::npos) << "the token reached stderr";
  }
}

std::string outputs(const testing::ChildProcess& run) {
  return "\nstdout:\n" + run.out() + "\nstderr:\n" + run.err();
}

bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked before the clock, so even a limit of zero gives one try, and a condition that comes
    // true during the last sleep still counts. The call can therefore outlast `limit` by about one
    // sleep and one run of `ready`.
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<std::string> logTexts(const std::string& err) {
  static const std::regex prefixed(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.*))");
  std::vector<std::string> texts;
  std::size_t start = 0;
  // A final newline adds no empty text, whereas a blank line between others is kept and marked as
  // having no prefix. A last line without a newline is taken up to the end.
  while (start < err.size()) {
    auto end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    std::smatch match;
    texts.push_back(std::regex_match(line, match, prefixed) ? match[1].str()
                                                            : "(no prefix) " + line);
    start = end + 1;
  }
  return texts;
}

std::string plainForm(const std::map<std::string, std::string>& set) {
  std::string body = R"({"GameEvents":{)";
  std::string wasd;
  std::size_t used = 0;
  for (const bool inWasd : {false, true}) {
    for (int slot = 1; slot <= 4; ++slot) {
      for (const char* variant :
           {"Cast", "NormalCast", "SelfCast", "SmartCast", "SmartCastWithIndicator",
            "SmartPlusSelfCast", "SmartPlusSelfCastWithIndicator"}) {
        std::string key =
            (inWasd ? "" : "evt") + std::string(variant) + "Spell" + std::to_string(slot);
        auto value = set.find(key);
        // Each key is built once, so `used` reaches the size of `set` only if all its keys are
        // known. A misspelt key leaves it short and throws below, rather than being dropped from
        // the expected text.
        if (value != set.end()) ++used;
        // A missing `WASD` key is left out, while a missing `GameEvents` key is written with an
        // empty value.
        if (inWasd && value == set.end()) continue;
        std::string& members = inWasd ? wasd : body;
        // `body` ends in "{" before its first member and `wasd` starts empty, so neither gets a
        // leading comma.
        if (!members.empty() && members.back() != '{') members += ',';
        members += '"' + key + R"(":")" + (value == set.end() ? "" : value->second) + '"';
      }
    }
  }
  if (used != set.size()) throw std::invalid_argument("not an ability-cast binding key");
  // With just "CastSpell1" set to "[1]", the 28 empty members of `GameEvents` are followed by
  // ,"WASD":{"CastSpell1":"[1]"} and the closing brace.
  return body + "}" + (wasd.empty() ? "" : R"(,"WASD":{)" + wasd + "}") + "}";
}

}  // namespace varlo::e2e
