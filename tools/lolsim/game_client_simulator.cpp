/*
 * Answers a game client's HTTPS API from state held in memory, which setters, patches and a
 * scripted walk change while requests are being served. Requests with the routed methods pass
 * through one handler, which logs them, checks the credentials and then hands over to the patch
 * path, the event socket or a lookup in the state. One mutex guards that state, and changes to it
 * are announced to the event sockets while it is held. Held patches, the walk's thread and the
 * late opener sleep on one condition variable, each with its own wake condition. Shutdown
 * therefore sets a flag, wakes them all, and joins the threads before the server goes.
 */
#include "game_client_simulator.hpp"

#include <openssl/evp.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "certificates.hpp"
#include "champion_summary.hpp"

namespace varlo::sim {
namespace {

using Json = nlohmann::ordered_json;

const char* const kSessionPath = "/lol-gameflow/v1/session";
const char* const kChampionPath = "/lol-champ-select/v1/current-champion";
const char* const kChampSelectPath = "/lol-champ-select/v1/session";
const char* const kSettingsPath = "/lol-game-settings/v1/input-settings";
const char* const kSummaryPath = "/lol-game-data/assets/v1/champion-summary.json";

// EVP_EncodeBlock writes four characters for each three bytes begun, plus a terminating NUL, so
// the buffer has one byte more than the text needs. For 8 bytes that is 4 * ((8 + 2) / 3) + 1 =
// 13; the call returns 12, and the resize drops the NUL, which would otherwise end up in the
// header value compared in serve().
std::string base64(const std::string& text) {
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

void replyJson(httplib::Response& response, int status, const std::string& body) {
  response.status = status;
  response.set_content(body, "application/json");
}

}  // namespace

// A session document shaped like the client's, with the given phase.
Json sessionDocument(const std::string& phase) {
  // The phase text is not checked against a list: any text is served as it stands, and only
  // "InProgress" turns on the running and visible flags. The rest of the document is the same in
  // every phase.
  Json queue = {{"id", 420},
                {"mapId", 11},
                {"name", "Ranked Solo/Duo"},
                {"type", "RANKED_SOLO_5x5"},
                {"gameMode", "CLASSIC"},
                {"isRanked", true},
                {"allowablePremadeSizes", {1, 2}}};
  return Json{{"gameClient",
               {{"observerServerIp", ""},
                {"observerServerPort", 0},
                {"running", phase == "InProgress"},
                {"serverIp", ""},
                {"serverPort", 0},
                {"visible", phase == "InProgress"}}},
              {"gameData",
               {{"gameId", 0},
                {"gameName", ""},
                {"isCustomGame", false},
                {"password", ""},
                {"playerChampionSelections", Json::array()},
                {"queue", queue},
                {"spectatorsAllowed", false},
                {"teamOne", Json::array()},
                {"teamTwo", Json::array()}}},
              {"gameDodge", {{"dodgeIds", Json::array()}, {"phase", "None"}, {"state", "Invalid"}}},
              {"map",
               {{"id", 11},
                {"name", "Summoner's Rift"},
                {"gameMode", "CLASSIC"},
                {"mapStringId", "SR"},
                {"isRGM", false}}},
              {"phase", phase}};
}

// The champion-select session: the player's team, the player's cell, and the pick actions, of
// which a champion select that the client skips has none. The player is in the third cell, among
// team mates who hold champions of their own.
Json champSelectDocument(std::int64_t champion, bool skip) {
  const std::int64_t localCell = 2;
  Json team = Json::array();
  // The 0 at index 2 is a placeholder: that cell is the player's and takes `champion` instead.
  // Changing localCell would expose it as a team mate without a champion.
  const std::int64_t mates[] = {1, 20, 0, 145, 62};
  for (std::int64_t cell = 0; cell < 5; ++cell) {
    // The skin number follows from the champion: 64 gives 64000, and 0 (none picked) gives 0.
    const std::int64_t picked = cell == localCell ? champion : mates[cell];
    team.push_back({{"assignedPosition", ""},
                    {"cellId", cell},
                    {"championId", picked},
                    {"championPickIntent", 0},
                    {"selectedSkinId", picked * 1000},
                    {"spell1Id", 4},
                    {"spell2Id", 14},
                    {"team", 1}});
  }
  Json actions = Json::array();
  if (!skip) {
    // The document holds a list of action groups, here one group with one action, hence the array
    // inside the array. The action is either completed (champion not 0) or in progress (champion
    // 0), never both.
    actions.push_back(Json::array({{{"actorCellId", localCell},
                                    {"championId", champion},
                                    {"completed", champion != 0},
                                    {"id", 1},
                                    {"isAllyAction", true},
                                    {"isInProgress", champion == 0},
                                    {"type", "pick"}}}));
  }
  return Json{{"actions", actions},
              {"allowRerolling", false},
              {"benchChampions", Json::array()},
              {"benchEnabled", false},
              {"gameId", 7301234567},
              {"isSpectating", false},
              {"localPlayerCellId", localCell},
              {"myTeam", team},
              {"skipChampionSelect", skip},
              {"theirTeam", Json::array()},
              {"timer", {{"phase", skip ? "FINALIZATION" : "BAN_PICK"}}}};
}

std::vector<ScriptStep> parseScript(const std::string& text) {
  std::vector<ScriptStep> steps;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    double seconds = 0;
    ScriptStep step;
    // Skipping white space first makes a line of blanks, or a lone carriage return, count as
    // blank, and lets a '#' be indented. On such a blank line peek() gives end of file.
    words >> std::ws;
    if (words.peek() == std::char_traits<char>::eof() || words.peek() == '#') continue;
    if (!(words >> seconds >> step.phase >> step.champion) || seconds < 0) {
      throw std::invalid_argument("bad script line: " + line);
    }
    // Both words stay empty when the line ends after the champion. Anything other than a single
    // "skip" is rejected, so a '#' remark after a step is an error, and so is a champion of
    // "64.5", which reads as 64 and leaves ".5" here.
    std::string rest, extra;
    words >> rest >> extra;
    if ((!rest.empty() && rest != "skip") || !extra.empty()) {
      throw std::invalid_argument("bad script line: " + line);
    }
    step.skipChampionSelect = rest == "skip";
    // Fractions of a millisecond are cut off: "1.5" gives 1500 ms, "0.0005" gives 0.
    step.duration = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    steps.push_back(step);
  }
  return steps;
}

std::vector<ScriptStep> demoScript() {
  // The closing step lasts 0 seconds but still counts, because runScript() applies a step before
  // waiting on it. The lobby is back after 5 + 5 + 20 + 20 = 50 seconds.
  return parseScript(
      "5 Lobby 0\n"
      "5 ChampSelect 0\n"
      "20 ChampSelect 64\n"
      "20 InProgress 64\n"
      "0 Lobby 0\n");
}

std::vector<ScriptStep> swiftplayScript() {
  return parseScript(
      "3 Lobby 0\n"
      "12 Matchmaking 0\n"
      "2 ReadyCheck 0\n"
      "1.5 ChampSelect 64 skip\n"
      "10 GameStart 64\n"
      "20 InProgress 64\n"
      "0 Lobby 0\n");
}

// The names must match exactly. A misspelt name is parsed as a script and throws, as its first
// word is not a number; an empty text gives a walk without steps.
std::vector<ScriptStep> namedScript(const std::string& nameOrText) {
  if (nameOrText == "demo") return demoScript();
  if (nameOrText == "swiftplay") return swiftplayScript();
  return parseScript(nameOrText);
}

// The authorization is built from token_, not from the parameter, which has been moved from by
// then. This relies on token_ being declared before expectedAuthorization_ in the class.
GameClientSimulator::GameClientSimulator(std::string token, int port,
                                         std::chrono::milliseconds listenAfter,
                                         BeforeListening before)
    : token_(std::move(token)), expectedAuthorization_("Basic " + base64("riot:" + token_)) {
  Identity identity = makeSelfSigned({"127.0.0.1"});
  https_ = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
  if (!https_->is_valid()) throw std::runtime_error("unable to set up TLS");
  auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    serve(request, response);
  };
  // The patterns match every path, so requests for unknown resources also reach serve(), where
  // they are logged and need the credentials before they get their 404.
  https_->Get(".*", handler);
  https_->Patch(".*", handler);
  https_->Put(".*", handler);
  https_->Post(".*", handler);
  https_->Delete(".*", handler);
  if (listenAfter > std::chrono::milliseconds(0)) {
    // port() must give the right number before anything listens, so a late port cannot be left for
    // the system to choose.
    if (port == 0) throw std::invalid_argument("a port that opens late must be given");
    port_ = port;
    if (before == BeforeListening::reset) resetting_ = std::make_unique<ResettingPort>(port);
    // Started last, since listenLater() reads port_ and resetting_ without taking the mutex.
    opener_ = std::thread([this, listenAfter] { listenLater(listenAfter); });
    return;
  }
  server_ = std::make_unique<ServerThread>(*https_, port);
  port_ = server_->port();
}

void GameClientSimulator::listenLater(std::chrono::milliseconds delay) {
  {
    std::unique_lock lock(mutex_);
    // True means that the destructor has begun, so the port is not opened at all. A notification
    // meant for patches or the walk only rechecks stopping_ and does not shorten the delay.
    if (changed_.wait_for(lock, delay, [this] { return stopping_; })) return;
  }
  // Gives the port up before the real server binds the same number.
  resetting_.reset();
  try {
    auto server = std::make_unique<ServerThread>(*https_, port_);
    std::lock_guard lock(mutex_);
    server_ = std::move(server);
  } catch (const std::exception& error) {
    // An exception leaving the thread's function would end the whole process, so a failed start is
    // only reported; server_ then stays null.
    std::fprintf(stderr, "LeagueClientUx: %s\n", error.what());
  }
}

GameClientSimulator::~GameClientSimulator() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter which has just checked its condition, but is not asleep
    // yet, cannot miss the notification.
    stopping_ = true;
  }
  changed_.notify_all();
  // Keeps a runScript() call from replacing script_ during the join. The opener is joined before
  // server_ is reset, because it may still be storing the server there.
  std::lock_guard scripting(scripting_);
  if (script_.joinable()) script_.join();
  if (opener_.joinable()) opener_.join();
  sockets_.stop();  // its connections hold workers of the server
  server_.reset();
}

void GameClientSimulator::serve(const httplib::Request& request, httplib::Response& response) {
  // Logged before the credentials are checked, so refused requests are recorded too. phase() takes
  // and releases mutex_ itself, which is why the lock below comes later: the mutex is not
  // recursive.
  log_.add(request, phase());
  if (request.get_header_value("Authorization") != expectedAuthorization_) {
    response.set_header("WWW-Authenticate", "Basic realm=\"LeagueClient\"");
    replyJson(response, 401, R"({"httpStatus":401,"message":"Unauthorized"})");
    return;
  }
  // Both branches leave before the lock is taken: patch() locks for itself, and a socket is served
  // until it ends, which would block the state for that long. Upgrades have passed the credential
  // check by this point.
  if (request.method == "PATCH" && request.path == kSettingsPath) return patch(request, response);
  if (EventSockets::isUpgrade(request)) return sockets_.serve(request, response);

  std::unique_lock lock(mutex_);
  if (request.method == "GET") {
    // A raw reply goes before the state, even for a path that would otherwise get a 404. It
    // applies to GET alone, so one set for the settings path leaves patches as they are.
    if (auto raw = rawReplies_.find(request.path); raw != rawReplies_.end()) {
      return replyJson(response, raw->second.status, raw->second.body);
    }
    if (request.path == kSessionPath)
      return replyJson(response, 200, sessionDocument(phase_).dump());
    if (request.path == kChampionPath) return replyJson(response, 200, std::to_string(champion_));
    if (request.path == kChampSelectPath) {
      if (phase_ != "ChampSelect") {
        return replyJson(response, 404,
                         R"({"errorCode":"RPC_ERROR","httpStatus":404,"implementationDetails":{},)"
                         R"("message":"No active delegate"})");
      }
      return replyJson(response, 200, champSelectDocument(champion_, skipChampionSelect_).dump());
    }
    if (request.path == kSettingsPath) return replyJson(response, 200, inputSettings_.dump());
    // Without a summary this falls through to the common 404 below.
    if (request.path == kSummaryPath && championSummary_) {
      return replyJson(response, 200, *championSummary_);
    }
  }
  replyJson(response, 404, R"({"httpStatus":404,"message":"Resource not found"})");
}

void GameClientSimulator::patch(const httplib::Request& request, httplib::Response& response) {
  // The hold comes before the lock and before any state is read, so a status set while the patch
  // is held still decides its answer.
  holdPatch();
  std::lock_guard lock(mutex_);
  // The answer has no body, the settings stay unchanged and no event is sent.
  if (patchStatus_ != 200) {
    response.status = patchStatus_;
    return;
  }
  // With exceptions off, bad text gives a discarded value, which is not an object and so gets the
  // same 400 as an array or a number.
  Json changes = Json::parse(request.body, nullptr, false);
  if (!changes.is_object()) {
    return replyJson(response, 400, R"({"httpStatus":400,"message":"Invalid JSON body"})");
  }
  // Like the client, a patch changes the members it names inside each section it holds.
  for (auto& [section, members] : changes.items()) {
    // The merge goes one level deep. With {"A":{"x":1,"y":2}} stored, {"A":{"x":5}} gives
    // {"A":{"x":5,"y":2}}, but an object held under "x" would be replaced whole. A section not
    // stored yet is created as null by the lookup and then assigned. A null in the patch is
    // stored, not taken as a removal.
    if (members.is_object() && inputSettings_[section].is_object()) {
      for (auto& [name, value] : members.items()) inputSettings_[section][name] = value;
    } else {
      inputSettings_[section] = members;
    }
  }
  // Published under the mutex, so events leave in the order of the changes. Event and reply both
  // carry the whole document, not just the patched members.
  sockets_.publish(kSettingsPath, "Update", inputSettings_);
  replyJson(response, 200, inputSettings_.dump());
}

void GameClientSimulator::holdPatch() {
  std::unique_lock lock(mutex_);
  // Comparing with the count seen on entry lets one release free the patches held at that moment
  // but not later ones: a patch entering at 3 goes on once the count is 4, while the next one
  // waits for 5. The delay is fixed on entry too; a new one affects later patches.
  auto release = releases_;
  changed_.wait_for(lock, patchDelay_, [&] { return stopping_ || releases_ != release; });
}

void GameClientSimulator::setPhase(std::string phase) {
  std::lock_guard lock(mutex_);
  // The new value is stored before announcing, as announce() compares the old values it is given
  // with the current members. During a walk, a value set here lasts until the next step overwrites
  // it.
  std::string before = std::exchange(phase_, std::move(phase));
  announce(before, champion_, skipChampionSelect_);
}

std::string GameClientSimulator::phase() const {
  std::lock_guard lock(mutex_);
  return phase_;
}

void GameClientSimulator::setChampion(std::int64_t champion) {
  std::lock_guard lock(mutex_);
  const std::int64_t before = std::exchange(champion_, champion);
  announce(phase_, before, skipChampionSelect_);
}

std::int64_t GameClientSimulator::champion() const {
  std::lock_guard lock(mutex_);
  return champion_;
}

void GameClientSimulator::setSkipChampionSelect(bool skip) {
  std::lock_guard lock(mutex_);
  const bool before = std::exchange(skipChampionSelect_, skip);
  announce(phase_, champion_, before);
}

bool GameClientSimulator::skipChampionSelect() const {
  std::lock_guard lock(mutex_);
  return skipChampionSelect_;
}

void GameClientSimulator::setInputSettings(const std::string& document) {
  // Parsed before locking, so text that is not JSON throws with the stored settings untouched.
  // Unlike a patch, this replaces the whole document.
  Json parsed = Json::parse(document);
  std::lock_guard lock(mutex_);
  inputSettings_ = std::move(parsed);
  sockets_.publish(kSettingsPath, "Update", inputSettings_);
}

std::string GameClientSimulator::inputSettings() const {
  std::lock_guard lock(mutex_);
  return inputSettings_.dump();
}

void GameClientSimulator::setChampionSummary(const std::optional<std::string>& list) {
  std::optional<std::string> summary;
  // Made before locking, so a list that cannot be used throws and leaves the former summary in
  // place.
  if (list) summary = championSummaryFrom(*list);
  std::lock_guard lock(mutex_);
  championSummary_ = std::move(summary);
}

std::optional<std::string> GameClientSimulator::championSummary() const {
  std::lock_guard lock(mutex_);
  return championSummary_;
}

void GameClientSimulator::setRawReply(const std::string& path, std::optional<RawReply> reply) {
  std::lock_guard lock(mutex_);
  if (reply) {
    rawReplies_[path] = std::move(*reply);
  } else {
    rawReplies_.erase(path);
  }
}

void GameClientSimulator::setPatchStatus(int status) {
  std::lock_guard lock(mutex_);
  patchStatus_ = status;
}

int GameClientSimulator::patchStatus() const {
  std::lock_guard lock(mutex_);
  return patchStatus_;
}

void GameClientSimulator::setPatchDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  patchDelay_ = delay;
}

std::chrono::milliseconds GameClientSimulator::patchDelay() const {
  std::lock_guard lock(mutex_);
  return patchDelay_;
}

void GameClientSimulator::releaseHeldPatches() {
  {
    std::lock_guard lock(mutex_);
    ++releases_;
  }
  changed_.notify_all();
}

long GameClientSimulator::connections() const {
  return acceptedConnections(*https_);
}

// Call with scripting_ held but not mutex_: the walk's thread needs mutex_ to wake and see the new
// run number, so joining it with the mutex held would deadlock.
void GameClientSimulator::stopScript() {
  {
    std::lock_guard lock(mutex_);
    ++scriptRun_;
  }
  changed_.notify_all();
  if (script_.joinable()) script_.join();
}

void GameClientSimulator::runScript(std::vector<ScriptStep> steps) {
  std::lock_guard scripting(scripting_);
  // The old thread must be joined first, since assigning to a std::thread that is still joinable
  // ends the process.
  stopScript();
  std::lock_guard lock(mutex_);
  auto run = scriptRun_;
  // The thread first waits for mutex_, held here until this call returns, so the caller may still
  // see the old state for a moment afterwards.
  script_ = std::thread([this, run, steps = std::move(steps)] {
    std::unique_lock lock(mutex_);
    for (const auto& step : steps) {
      // All three values change under one hold of the mutex, so no request sees the phase of one
      // step with the champion of another.
      std::string phaseBefore = std::exchange(phase_, step.phase);
      const std::int64_t championBefore = std::exchange(champion_, step.champion);
      const bool skipBefore = std::exchange(skipChampionSelect_, step.skipChampionSelect);
      announce(phaseBefore, championBefore, skipBefore);
      // The wait releases the mutex, letting requests and setters in during the step. It returns
      // true when the simulator stops or another walk has raised scriptRun_, and the remaining
      // steps are then dropped.
      if (changed_.wait_for(lock, step.duration, [&] { return stopping_ || scriptRun_ != run; })) {
        return;
      }
    }
  });
}

}  // namespace varlo::sim
