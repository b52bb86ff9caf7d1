#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "event_sockets.hpp"
#include "resetting_port.hpp"
#include "server_thread.hpp"

namespace varlo::sim {

// One stretch of a scripted walk: the phase and locked champion it shows, whether its champion
// select is one that the client skips (as in Swiftplay and Quickplay), and for how long.
struct ScriptStep {
  std::chrono::milliseconds duration{0};
  std::string phase;
  std::int64_t champion = 0;
  bool skipChampionSelect = false;
};

// Reads a walk, one step a line: seconds (decimals allowed), phase text, champion number, and
// optionally the word "skip" for a champion select that the client skips. Blank lines and lines
// starting with '#' are skipped. Throws std::invalid_argument on bad lines.
std::vector<ScriptStep> parseScript(const std::string& text);

// The walk of the demo: lobby, champion select (nothing locked, then a locked champion), a game,
// and the lobby again.
std::vector<ScriptStep> demoScript();

// A Swiftplay match, whose champions the player picked in the lobby: lobby, 12 s of matchmaking,
// the ready check, a champion select of 1.5 s that the client skips with Lee Sin (64), the game
// starting, a game, and the lobby again.
std::vector<ScriptStep> swiftplayScript();

// The walk that a name gives ("demo", "swiftplay"), else the walk that the text holds.
std::vector<ScriptStep> namedScript(const std::string& nameOrText);

// The game-flow session document that the simulator serves in `phase`.
nlohmann::ordered_json sessionDocument(const std::string& phase);

// The champion-select session that the simulator serves with `champion` locked (0: none yet), in
// a champion select that the client skips or not.
nlohmann::ordered_json champSelectDocument(std::int64_t champion, bool skip);

// The input-settings document that a fresh simulator holds: every section of a real client's
// document, with the usual default ability-cast bindings.
nlohmann::ordered_json defaultInputSettings();

// What a port that opens late does with connections until then: refuses them, or accepts and
// resets each one.
enum class BeforeListening { refuse, reset };

// Stands in for the game client's local HTTPS API on 127.0.0.1: a self-signed certificate made at
// start, Basic authentication with user riot and the token, the game-flow session, the locked
// champion, the champion-select session and the input settings. Tests and the demo change its state
// while it runs.
class GameClientSimulator {
 public:
  // Serves on `port` (0: a free one) until destroyed. With `listenAfter`, the port serves only
  // that long after construction, as a client that is still starting does, and until then
  // refuses or resets connections (`before`); such a port must be given.
  explicit GameClientSimulator(std::string token, int port = 0,
                               std::chrono::milliseconds listenAfter = {},
                               BeforeListening before = BeforeListening::refuse);
  ~GameClientSimulator();
  GameClientSimulator(const GameClientSimulator&) = delete;
  GameClientSimulator& operator=(const GameClientSimulator&) = delete;

  int port() const { return port_; }
  const std::string& token() const { return token_; }

  void setPhase(std::string phase);
  std::string phase() const;
  void setChampion(std::int64_t champion);
  std::int64_t champion() const;
  // Whether champion select is one that the client skips: the champion-select session then holds
  // "skipChampionSelect": true and no actions, the player's champion in its team.
  void setSkipChampionSelect(bool skip);
  bool skipChampionSelect() const;
  // Replaces the input settings; throws nlohmann::json::parse_error for text that is not JSON.
  void setInputSettings(const std::string& document);
  std::string inputSettings() const;

  // The champion summary that the client serves in its language, made from `list` (see
  // championSummaryFrom, which throws for a list it cannot use); nullopt: none, answered with 404.
  void setChampionSummary(const std::optional<std::string>& list);
  std::optional<std::string> championSummary() const;

  // Answers authorized GETs of `path` (e.g. "/lol-gameflow/v1/session") with `reply` instead of
  // the state; nullopt goes back to the state.
  void setRawReply(const std::string& path, std::optional<RawReply> reply);

  // The status that patches get (200 applies the patch to the stored document).
  void setPatchStatus(int status);
  int patchStatus() const;
  // Patches are answered only after `delay`, or sooner by releaseHeldPatches().
  void setPatchDelay(std::chrono::milliseconds delay);
  std::chrono::milliseconds patchDelay() const;
  void releaseHeldPatches();

  // The requests received, each with the phase at the time.
  std::vector<RecordedRequest> requests() const { return log_.all(); }
  void clearRequests() { log_.clear(); }
  // TLS connections accepted so far.
  long connections() const;

  // The event socket served on the API port: its refusal, its counts, closing it.
  EventSockets& eventSockets() { return sockets_; }
  const EventSockets& eventSockets() const { return sockets_; }

  // Walks through `steps` on a thread of the simulator, ending any walk under way. The last
  // step's state stays.
  void runScript(std::vector<ScriptStep> steps);

 private:
  void serve(const httplib::Request& request, httplib::Response& response);
  void patch(const httplib::Request& request, httplib::Response& response);
  void holdPatch();
  void stopScript();
  void listenLater(std::chrono::milliseconds delay);
  // Sends the events of a change of the phase, of the locked champion or of whether champion
  // select is skipped, from these values to the current ones. Called with mutex_ held.
  void announce(const std::string& phaseBefore, std::int64_t championBefore, bool skipBefore);

  const std::string token_;
  const std::string expectedAuthorization_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string phase_ = "Lobby";
  std::int64_t champion_ = 0;
  bool skipChampionSelect_ = false;
  nlohmann::ordered_json inputSettings_ = defaultInputSettings();
  std::optional<std::string> championSummary_;
  std::map<std::string, RawReply> rawReplies_;
  int patchStatus_ = 200;
  std::chrono::milliseconds patchDelay_{0};
  std::uint64_t releases_ = 0;
  std::uint64_t scriptRun_ = 0;
  bool stopping_ = false;

  RequestLog log_;
  EventSockets sockets_;
  std::mutex scripting_;  // one start or stop of a walk at a time
  std::thread script_;
  std::unique_ptr<httplib::SSLServer> https_;
  int port_ = 0;
  std::unique_ptr<ResettingPort> resetting_;  // a late port until it opens
  std::thread opener_;                        // opens a late port
  std::unique_ptr<ServerThread> server_;      // set by the opener under mutex_
};

}  // namespace varlo::sim
