/*
 * Tests the simulated game client over real connections, along with its scripts, its control
 * server and the LeagueClientUx program. Most tests change state through the simulator's methods
 * and read it back over HTTPS, or send a request and then look at the simulator. The fixture
 * builds a new simulator and client for each of its tests, so no state carries over. Tests that
 * wait on another thread or process poll until a deadline, which turns a hang into a failure.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "control_server.hpp"
#include "game_client_simulator.hpp"
#include "platform/http.hpp"
#include "platform/process.hpp"
#include "support/champion_lists.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch.hpp"

namespace varlo::sim {
namespace {

using Json = nlohmann::ordered_json;
using platform::HttpClient;
using platform::HttpResponse;

// Must match the token given to the fixture's simulator and to the started program, or requests
// sent with it get 401.
const std::string kAuthorization = "Basic cmlvdDpzM2NyZXQ=";  // riot:s3cret

// The 28 ability-cast bindings: seven cast variants for each of the four ability slots.
std::vector<std::string> abilityCastKeys() {
  // The names are put together from parts: slot 1 with "SelfCast" gives "evtSelfCastSpell1". Four
  // slots times seven variants make the 28.
  std::vector<std::string> keys;
  for (int slot = 1; slot <= 4; ++slot) {
    for (const char* variant :
         {"Cast", "NormalCast", "SelfCast", "SmartCast", "SmartCastWithIndicator",
          "SmartPlusSelfCast", "SmartPlusSelfCastWithIndicator"}) {
      keys.push_back("evt" + std::string(variant) + "Spell" + std::to_string(slot));
    }
  }
  return keys;
}

class GameClientSimulatorTest : public ::testing::Test {
 protected:
  // Sends one request to the fixture's simulator. The right credentials are the default; passing
  // nullopt leaves the Authorization header out altogether, which differs from sending a wrong
  // one.
  Result<HttpResponse> send(const std::string& method, const std::string& path,
                            std::optional<std::string> authorization = kAuthorization,
                            std::optional<std::string> body = std::nullopt) {
    auto request = platform::newHttpRequest(
        method, "https://127.0.0.1:" + std::to_string(game.port()) + path, std::move(body));
    if (authorization) request->headers.emplace_back("Authorization", *authorization);
    return client.send(*request);
  }

  // Declared before the client, so the client is destroyed first and its kept-alive connections
  // are closed by the time the simulator ends.
  GameClientSimulator game{"s3cret"};
  HttpClient client{platform::HttpSettings{false, false}};
};

TEST_F(GameClientSimulatorTest, AnswersOnlyTheTokensBasicAuthentication) {
  struct Case {
    std::optional<std::string> authorization;
    int status;
  };
  // The third case drops the six characters of "Basic " and puts the right credentials back with
  // one more "=" at the end, so near matches must be refused too.
  const Case cases[] = {{std::nullopt, 401},
                        {"Basic cmlvdDp3cm9uZw==", 401},  // riot:wrong
                        {"Basic " + kAuthorization.substr(6) + "=", 401},
                        {kAuthorization, 200}};
  for (const auto& c : cases) {
    auto response = send("GET", "/lol-gameflow/v1/session", c.authorization);
    // A missing reply stops the test here, since there would be no status to compare; a wrong
    // status only marks its case and lets the others run.
    ASSERT_TRUE(response.ok()) << response.error().text();
    EXPECT_EQ(response->status, c.status) << c.authorization.value_or("none");
  }
}

TEST_F(GameClientSimulatorTest, RepliesFollowTheStateAndRawReplies) {
  game.setPhase("ChampSelect");
  game.setChampion(103);
  auto session = send("GET", "/lol-gameflow/v1/session");
  ASSERT_TRUE(session.ok());
  EXPECT_EQ(Json::parse(session->body)["phase"], "ChampSelect");
  // The body is the bare champion number as JSON, not an object.
  EXPECT_EQ(send("GET", "/lol-champ-select/v1/current-champion")->body, "103");

  // A raw reply replaces both status and body for its path, whatever the state holds. Setting
  // nullopt removes it, and the champion set earlier shows again.
  game.setRawReply("/lol-champ-select/v1/current-champion", RawReply{404, "null"});
  auto raw = send("GET", "/lol-champ-select/v1/current-champion");
  EXPECT_EQ(raw->status, 404);
  EXPECT_EQ(raw->body, "null");
  game.setRawReply("/lol-champ-select/v1/current-champion", std::nullopt);
  EXPECT_EQ(send("GET", "/lol-champ-select/v1/current-champion")->body, "103");
  EXPECT_EQ(send("GET", "/lol-unknown/v1/thing")->status, 404);
}

TEST_F(GameClientSimulatorTest, InputSettingsHoldTheAbilityCastBindingsAmongOtherSettings) {
  auto settings = Json::parse(send("GET", "/lol-game-settings/v1/input-settings")->body);
  const auto& events = settings["GameEvents"];
  for (const auto& key : abilityCastKeys()) {
    ASSERT_TRUE(events.contains(key)) << key;
    EXPECT_TRUE(events[key].is_string()) << key;
  }
  // More events than the 28 cast bindings must be present, so that code under test has to pick out
  // the ones it wants.
  EXPECT_GT(events.size(), 28u);
  EXPECT_GT(settings.size(), 1u);
  EXPECT_EQ(events["evtCastSpell1"], "[q]");
  // As a real client holds them: two key slots, separated by a comma, and a trailing comma where
  // the second slot was cleared.
  EXPECT_EQ(events["evtSelfCastSpell1"], "[Alt][q],");
  EXPECT_EQ(settings["ShopEvents"]["evtShopFocusSearch"], "[Ctrl] [l], [Ctrl] [Return]");

  // WASD movement has hotkeys of its own, keyed without "evt", among its other actions.
  const auto& wasd = settings["WASD"];
  for (const auto& key : abilityCastKeys()) {
    // Dropping the first three characters turns "evtCastSpell1" into "CastSpell1", the form of the
    // key in this group.
    ASSERT_TRUE(wasd.contains(key.substr(3))) << key;
    EXPECT_TRUE(wasd[key.substr(3)].is_string()) << key;
  }
  for (const char* other : {"MoveUp", "UseItem1", "LevelSpell1", "CastAvatarSpell1"}) {
    EXPECT_TRUE(wasd.contains(other)) << other;
  }
  // The two groups hold different values for the same slot, so code that confuses them gives a
  // visibly wrong binding.
  EXPECT_NE(wasd["CastSpell2"], events["evtCastSpell2"]);
  EXPECT_EQ(wasd["NormalCastSpell1"], "[ ]");
}

TEST_F(GameClientSimulatorTest, ServesTheChampionSelectSessionOnlyInChampionSelect) {
  const char* const path = "/lol-champ-select/v1/session";
  game.setChampion(64);
  // A champion is already set here, which shows that the phase alone keeps the session from being
  // served.
  EXPECT_EQ(send("GET", path)->status, 404);

  game.setPhase("ChampSelect");
  // The player's champion is in the team member whose cell is the player's.
  const auto championOfPlayer = [](const Json& session) {
    for (const auto& member : session["myTeam"]) {
      if (member["cellId"] == session["localPlayerCellId"]) return member["championId"];
    }
    // With no matching cell the result is a JSON null, which does not equal 64, so the
    // expectations below fail instead of passing by accident.
    return Json();
  };
  auto drafted = Json::parse(send("GET", path)->body);
  EXPECT_EQ(drafted["skipChampionSelect"], false);
  EXPECT_FALSE(drafted["actions"].empty());
  EXPECT_EQ(championOfPlayer(drafted), 64);
  // The first team member is someone else, so a reader that takes the first entry instead of
  // matching the cell gets the wrong champion.
  EXPECT_NE(drafted["myTeam"][0]["championId"], 64);

  // Skipping champion select empties the actions but keeps the team, so the player's champion can
  // still be found through the cell.
  game.setSkipChampionSelect(true);
  auto skipped = Json::parse(send("GET", path)->body);
  EXPECT_EQ(skipped["skipChampionSelect"], true);
  EXPECT_TRUE(skipped["actions"].empty());
  EXPECT_EQ(championOfPlayer(skipped), 64);
}

TEST_F(GameClientSimulatorTest, PatchChangesNamedBindingsOnlyWhenAnsweredWith200) {
  // One binding gets a new value and the other is cleared, so both an ordinary and an empty string
  // are covered.
  const std::string patch = R"({"GameEvents":{"evtCastSpell1":"[a]","evtSmartCastSpell4":""}})";
  // 204 is a success status in HTTP, yet the simulator must leave its settings alone for it: only
  // 200 applies a patch.
  game.setPatchStatus(204);
  auto refused = send("PATCH", "/lol-game-settings/v1/input-settings", kAuthorization, patch);
  EXPECT_EQ(refused->statusText, "204 No Content");
  EXPECT_EQ(Json::parse(game.inputSettings())["GameEvents"]["evtCastSpell1"], "[q]");

  game.setPatchStatus(200);
  auto applied = send("PATCH", "/lol-game-settings/v1/input-settings", kAuthorization, patch);
  EXPECT_EQ(applied->status, 200);
  auto after = Json::parse(send("GET", "/lol-game-settings/v1/input-settings")->body);
  EXPECT_EQ(after["GameEvents"]["evtCastSpell1"], "[a]");
  EXPECT_EQ(after["GameEvents"]["evtSmartCastSpell4"], "");
  // A binding the patch does not name keeps its value, and so does a whole other group: the patch
  // is merged in and does not replace the document.
  EXPECT_EQ(after["GameEvents"]["evtCastSpell2"], "[w]");
  EXPECT_TRUE(after.contains("HUDEvents"));

  // The patch status is still 200 here, so the 400 comes from the body, which is not complete
  // JSON.
  EXPECT_EQ(send("PATCH", "/lol-game-settings/v1/input-settings", kAuthorization, "{")->status,
            400);
}

TEST_F(GameClientSimulatorTest, RecordsEveryRequest) {
  (void)send("GET", "/lol-gameflow/v1/session", std::nullopt);
  (void)send("PATCH", "/lol-game-settings/v1/input-settings", kAuthorization, "{}");
  // The first request carried no credentials, and it is still recorded.
  auto requests = game.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/lol-gameflow/v1/session");
  EXPECT_EQ(requests[0].state, "Lobby");  // the phase when it came
  EXPECT_EQ(requests[1].method, "PATCH");
  EXPECT_EQ(requests[1].body, "{}");
  std::vector<std::pair<std::string, std::string>> expected{{"Authorization", kAuthorization},
                                                            {"Content-Length", "2"}};
  auto headers = requests[1].headers;
  // Host holds the simulator's port, which changes from run to run, so it is removed before the
  // comparison. What remains must match exactly, in order: a header added by the client would fail
  // the test. The length 2 is that of "{}".
  std::erase_if(headers, [](const auto& header) { return header.first == "Host"; });
  EXPECT_EQ(headers, expected);
  game.clearRequests();
  EXPECT_TRUE(game.requests().empty());
}

TEST_F(GameClientSimulatorTest, ServesTheChampionSummaryMadeFromTheListItIsGiven) {
  const char* const path = "/lol-game-data/assets/v1/champion-summary.json";
  // Until a list has been set there is nothing to serve, and the path answers 404.
  EXPECT_EQ(send("GET", path)->status, 404);

  // A static-data champion list: the client's "None", then one entry per champion.
  game.setChampionSummary(testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  auto made = send("GET", path);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->status, 200);
  const auto summary = Json::parse(made->body);
  EXPECT_EQ(summary[0]["id"], -1);
  EXPECT_EQ(summary[0]["name"], "None");
  std::map<long long, std::string> names;
  // Indexes the names by number, so the checks below do not depend on the order of the entries.
  for (const auto& entry : summary) names[entry["id"].get<long long>()] = entry["name"];
  EXPECT_EQ(names[20], "Nunu e Willump");
  EXPECT_EQ(names[432], "Bardo");
  EXPECT_EQ(names[103], "Ahri");
  // A game mode's champions, numbered from 60000 on under the same names.
  ASSERT_EQ(summary.size(), 173u);
  // 173 entries are the "None" entry, the list's 170 champions and two of the game mode. The
  // mode's numbers add 60000 to the champion's own: 103 becomes 60103 and 62 becomes 60062.
  EXPECT_EQ(names[60103], "Ahri");
  EXPECT_EQ(names[60062], "Wukong");
  EXPECT_EQ(summary[172]["alias"], "Jade_Wukong");

  // A summary is served as given.
  const auto korean = testing::koreanChampionSummary();
  game.setChampionSummary(korean);
  // Both sides are parsed, so only the content has to agree, not the spacing.
  EXPECT_EQ(Json::parse(send("GET", path)->body), Json::parse(korean));

  // A list it cannot use is refused, and the summary served stays.
  for (const char* list : {"{}", "not json", R"({"data":{"Ahri":{"name":"Ahri"}}})",
                           R"({"data":{"Ahri":{"key":"x","name":"Ahri"}}})"}) {
    // The four lists are an object without champions, text that is not JSON, a champion without a
    // key and one whose key is not a number.
    EXPECT_THROW(game.setChampionSummary(std::string(list)), std::invalid_argument) << list;
  }
  EXPECT_EQ(Json::parse(send("GET", path)->body), Json::parse(korean));

  game.setChampionSummary(std::nullopt);
  EXPECT_EQ(send("GET", path)->status, 404);
}

TEST(ScriptTest, ReadsStepsAndRefusesBadLines) {
  // Comment lines and blank lines give no step, and blanks before a step are allowed, so four
  // lines make two steps. Durations are in seconds: 1.5 becomes 1500 ms.
  auto steps = parseScript("# a walk\n\n1.5 ChampSelect 103\n  0 Lobby 0\n");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].duration, std::chrono::milliseconds(1500));
  EXPECT_EQ(steps[0].phase, "ChampSelect");
  EXPECT_EQ(steps[0].champion, 103);
  EXPECT_EQ(steps[1].phase, "Lobby");
  EXPECT_FALSE(steps[0].skipChampionSelect);
  EXPECT_TRUE(parseScript("1 ChampSelect 64 skip\n")[0].skipChampionSelect);
  // In order: a missing champion, a duration that is no number, a negative one, a champion that is
  // no number, a misspelled flag and a repeated one.
  for (const char* bad : {"1 Lobby\n", "x Lobby 0\n", "-1 Lobby 0\n", "1 Lobby zero\n",
                          "1 ChampSelect 64 skipped\n", "1 ChampSelect 64 skip skip\n"}) {
    EXPECT_THROW(parseScript(bad), std::invalid_argument) << bad;
  }
  // Writes the steps as lines of milliseconds, phase, champion and an optional "skip", so a whole
  // script is compared at once and a failure prints all of it.
  const auto walk = [](const std::vector<ScriptStep>& steps) {
    std::string text;
    for (const auto& step : steps) {
      text += std::to_string(step.duration.count()) + " " + step.phase + " " +
              std::to_string(step.champion) + (step.skipChampionSelect ? " skip" : "") + "\n";
    }
    return text;
  };
  EXPECT_EQ(walk(namedScript("demo")),
            "5000 Lobby 0\n5000 ChampSelect 0\n20000 ChampSelect 64\n20000 InProgress 64\n"
            "0 Lobby 0\n");
  // Swiftplay: the champions were picked in the lobby, and champion select passes in a moment.
  EXPECT_EQ(walk(namedScript("swiftplay")),
            "3000 Lobby 0\n12000 Matchmaking 0\n2000 ReadyCheck 0\n1500 ChampSelect 64 skip\n"
            "10000 GameStart 64\n20000 InProgress 64\n0 Lobby 0\n");
  // Text that is not the name of a built-in script is read as a script itself.
  EXPECT_EQ(walk(namedScript("2 Lobby 0")), "2000 Lobby 0\n");
}

TEST(ScriptTest, WalkEndsInItsLastStep) {
  GameClientSimulator game("token");
  game.runScript(parseScript("0.01 ChampSelect 7\n0.01 InProgress 9\n0 Lobby 0\n"));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The limit of ten seconds turns a walk that gets stuck on champion 7 or 9 into a failed
  // expectation below.
  while (game.champion() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(game.phase(), "Lobby");
  EXPECT_EQ(game.champion(), 0);
}

TEST(ControlServerTest, DrivesTheSimulator) {
  GameClientSimulator game("token");
  // Port 0 asks for a free port, which control.port() then gives. The simulator is declared first
  // because the control server works on it and must end before it.
  ControlServer control(game, 0);
  HttpClient client{platform::HttpSettings{false, false}};
  // Sends over plain HTTP and without credentials, neither of which the simulator's own interface
  // is reached with in these tests. value() unwraps the reply, so the checks can read it directly.
  auto call = [&](const std::string& method, const std::string& path,
                  std::optional<std::string> body = std::nullopt) {
    auto request = platform::newHttpRequest(
        method, "http://127.0.0.1:" + std::to_string(control.port()) + path, std::move(body));
    return client.send(*request).value();
  };
  // The line break at the end of the body is not part of the phase, and reading the phase back
  // adds one, which suits command-line use.
  EXPECT_EQ(call("PUT", "/control/phase", "ChampSelect\n").status, 200);
  EXPECT_EQ(game.phase(), "ChampSelect");
  EXPECT_EQ(call("GET", "/control/phase").body, "ChampSelect\n");
  // Negative numbers are accepted, but the whole text must be a number: "12a" is refused, not read
  // as 12.
  EXPECT_EQ(call("PUT", "/control/champion", "-1").status, 200);
  EXPECT_EQ(game.champion(), -1);
  EXPECT_EQ(call("PUT", "/control/champion", "12a").status, 400);
  EXPECT_EQ(call("PUT", "/control/skip-champion-select", "true\n").status, 200);
  EXPECT_TRUE(game.skipChampionSelect());
  EXPECT_EQ(call("GET", "/control/skip-champion-select").body, "true\n");
  EXPECT_EQ(call("PUT", "/control/skip-champion-select", "yes").status, 400);
  EXPECT_EQ(call("PUT", "/control/patch-status", "500").status, 200);
  EXPECT_EQ(game.patchStatus(), 500);
  EXPECT_EQ(call("PUT", "/control/settings", "{\"GameEvents\":{}}").status, 200);
  // The settings are kept as the text that was sent, not written out anew from parsed JSON.
  EXPECT_EQ(game.inputSettings(), "{\"GameEvents\":{}}");
  EXPECT_EQ(call("PUT", "/control/settings", "{").status, 400);
  EXPECT_EQ(call("PUT", "/control/reply/lol-gameflow/v1/session?status=503", "oops").status, 200);
  EXPECT_EQ(call("PUT", "/control/script", "1 Lobby").status, 400);
  EXPECT_EQ(call("PUT", "/control/champion-summary", R"([{"id":103,"name":"아리"}])").status, 200);
  EXPECT_EQ(game.championSummary(), R"([{"id":103,"name":"아리"}])");
  // A refused summary leaves the earlier one in place, as the next read shows.
  EXPECT_EQ(call("PUT", "/control/champion-summary", "{").status, 400);
  EXPECT_EQ(call("GET", "/control/champion-summary").body, R"([{"id":103,"name":"아리"}])");
  EXPECT_EQ(call("DELETE", "/control/champion-summary").status, 200);
  // Deleting leaves no summary at all, which is distinct from an empty one.
  EXPECT_EQ(game.championSummary(), std::nullopt);
  // Many control calls have been made by now, yet no connection and no request is listed: the
  // simulator counts only its own traffic.
  EXPECT_EQ(call("GET", "/control/connections").body, "0\n");
  EXPECT_EQ(call("GET", "/control/requests").body, "[]");
  EXPECT_EQ(call("PUT", "/control/socket-status", "503").status, 200);
  // The number set becomes the status with which event sockets are refused; text that is no
  // number, such as "open", gets 400.
  EXPECT_EQ(game.eventSockets().refusal(), 503);
  EXPECT_EQ(call("GET", "/control/socket-status").body, "503\n");
  EXPECT_EQ(call("PUT", "/control/socket-status", "open").status, 400);
  // Closing sockets succeeds even when none is open.
  EXPECT_EQ(call("POST", "/control/close-sockets?abrupt=1", "").status, 200);
  EXPECT_EQ(call("GET", "/control/sockets").body, R"({"opened":0,"refused":0,"open":[]})");
}

// Starts the LeagueClientUx program and ends it at the end of the test.
class RunningProgram {
 public:
  // Forks, then runs the first argument as the program with the whole list as its arguments. The
  // parent returns at once, so callers must wait for a sign that the program is ready.
  explicit RunningProgram(std::vector<std::string> args) {
    pid_ = ::fork();
    // Only the child gets here. If execv fails, _exit ends the child without running the exit
    // handlers or flushing the buffers it copied from the test process.
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      // execv finds the end of the argument list by this null pointer.
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~RunningProgram() { stop(); }
  pid_t pid() const { return pid_; }
  int stop() {
    // Makes a second call harmless: after an explicit stop the destructor only gets the saved
    // status. The check also matters when fork failed, since kill with -1 would signal every
    // process the user may signal.
    if (pid_ <= 0) return status_;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

TEST(LeagueClientUxRealProcessTest, ListedWithItsPortAndTokenAndServes) {
  // Declared before the program, so on every way out, a failed assertion included, the program has
  // ended before its folder is removed.
  testing::ScratchFolder folder;
  auto info = folder.path() / "info";
  // No port is passed: the program chooses one and reports it through the info file.
  RunningProgram program({VARLO_BINARY_DIR "/tools/lolsim/LeagueClientUx",
                          "--remoting-auth-token=s3cret", "--info-file=" + info.string(),
                          "--champion-summary=" VARLO_FIXTURES_DIR "/champion-summary-ko_KR.json",
                          "--lockfile-dir=" + folder.path().string()});
  const auto pid = program.pid();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The info file is the sign that the program is up. If it never comes, the text read below is
  // empty and the assertion after it stops the test.
  while (!std::filesystem::exists(info) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  auto text = testing::readFile(info);
  ASSERT_TRUE(text.starts_with("app-port=")) << text;
  // "app-port=" is 9 characters long. For "app-port=5000" and a line break at 13, the length is 13
  // - 9 = 4, which gives "5000".
  std::string port = text.substr(9, text.find('\n') - 9);

  // The listing also holds the lines of the shell and of grep itself, but they lack the port, so
  // only the program's own line can match. The port shows up there although the test never passed
  // it.
  auto listing = platform::runProgram("bash", {"-c", "ps -A -o args | grep LeagueClientUx"});
  ASSERT_TRUE(listing.ok()) << listing.error().text();
  EXPECT_NE(listing->find("LeagueClientUx --app-port=" + port + " --remoting-auth-token=s3cret"),
            std::string::npos)
      << *listing;

  {
    HttpClient client{platform::HttpSettings{false, false}};
    auto request =
        platform::newHttpRequest("GET", "https://127.0.0.1:" + port + "/lol-gameflow/v1/session");
    request->headers.emplace_back("Authorization", kAuthorization);
    auto response = client.send(*request);
    ASSERT_TRUE(response.ok()) << response.error().text();
    EXPECT_EQ(Json::parse(response->body)["phase"], "Lobby");
    request = platform::newHttpRequest(
        "GET", "https://127.0.0.1:" + port + "/lol-game-data/assets/v1/champion-summary.json");
    request->headers.emplace_back("Authorization", kAuthorization);
    response = client.send(*request);
    ASSERT_TRUE(response.ok()) << response.error().text();
    EXPECT_EQ(Json::parse(response->body), Json::parse(testing::koreanChampionSummary()));
  }  // the client closes its connection before the program is asked to end

  // Like the client's, the lockfile names the process, its port and its token while it runs.
  EXPECT_EQ(testing::readFile(folder.path() / "lockfile"),
            "LeagueClient:" + std::to_string(pid) + ":" + port + ":s3cret:https");
  // An exit status of 0 means the program handled SIGTERM and ended by itself; death by the signal
  // would fail WIFEXITED. stop() waits for that end, so the lockfile must already be gone at the
  // next check.
  int status = program.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "lockfile"));
}

TEST(GameClientSimulatorLateTest, ItsPortRefusesOrResetsConnectionsUntilTheDelayIsOver) {
  // The DeadPort temporary ends with its statement, so it only finds a free port number, and the
  // simulators below can then bind it.
  for (const auto before : {BeforeListening::refuse, BeforeListening::reset}) {
    // A port of its own for each road: the server of the one before may hold its port a while.
    const int port = testing::DeadPort().port();
    // A client of its own for each request, whose connection closes with it: a server ends only
    // once its kept-alive connections have.
    const auto get = [url = "https://127.0.0.1:" + std::to_string(port) + "/x"] {
      // The request carries no credentials, so a simulator that is really serving answers it with
      // 401.
      return HttpClient{platform::HttpSettings{false, false}}.send(
          *platform::newHttpRequest("GET", url));
    };
    SCOPED_TRACE(before == BeforeListening::reset ? "resets" : "refuses");
    {
      // A delay of one minute is far longer than this block takes, so the request surely comes
      // before the port opens. The block ends this simulator and so frees the port for the next
      // one.
      GameClientSimulator late("s3cret", port, std::chrono::minutes(1), before);
      EXPECT_EQ(late.port(), port);
      auto ended = get();
      ASSERT_FALSE(ended.ok());
      // A reset may come before connecting is seen to succeed: both roads count as refused.
      EXPECT_EQ(ended.error().kind(), ErrorKind::connectionRefused) << ended.error().text();
    }  // ends without waiting for its port to open

    // Taken before the simulator is built, so the time measured can only be longer than its delay,
    // never shorter.
    const auto started = std::chrono::steady_clock::now();
    GameClientSimulator soon("s3cret", port, std::chrono::milliseconds(200), before);
    // Starting from an error makes the loop send at least one request. Failed tries are expected
    // while the delay runs, and ten seconds bound them.
    Result<HttpResponse> answered = Error("not sent");
    while (!answered && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      answered = get();
    }
    ASSERT_TRUE(answered.ok()) << answered.error().text();
    EXPECT_EQ(answered->status, 401);
    // An answer sooner than 200 ms would mean that the port had opened before its delay was over.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
  }
}

}  // namespace
}  // namespace varlo::sim
