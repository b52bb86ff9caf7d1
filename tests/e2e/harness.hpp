#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_client_simulator.hpp"
#include "static_data_simulator.hpp"
#include "support/child_process.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {

using namespace std::chrono_literals;

// What a turn prints once it has found the client, and its first words, which a console's screen
// shows on one line however narrow it is.
inline const std::string kBanner =
    "Varlo is running. Enter a champion name to save current keybindings for that champion. "
    "Enter \"default\" to save settings for all other champions.\n";
inline const std::string kBannerStart =
    "Varlo is running. Enter a champion name to save current keybindings";
// The line after the banner in the first turn of a run, and in no later one.
inline const std::string kHelpHint =
    "Enter /help to see the commands that list, show, remove and take back what is saved.\n";

// The OS kind a program was built for, and so how it finds the client and where it keeps data.
// The two Wine kinds are the cross-built varlo.exe run under Wine: one finds the client through
// a stand-in wmic.exe, the other, where wmic fails (as Wine's own does), in the process snapshot.
enum class Kind { Linux, Windows, Mac, WineWmic, WineSnapshot };

std::string kindName(Kind kind);
bool isWine(Kind kind);
// The program built for `kind`; empty when this build has none.
std::filesystem::path programFor(Kind kind);

// The user name under which Wine runs the programs, and so the data folder's user.
inline const std::string kWineUser = "player";

// The cross-built Windows programs and the Wine prefix to run them in, as scripts/test-windows
// hands them over: VARLO_WINE_PROGRAM (varlo.exe), VARLO_WINE_HELPERS (the folder that holds
// varlo_test_child.exe and varlo_trust_authority.exe) and VARLO_WINE_PREFIX (a prefix made for
// the user kWineUser, its server and services kept running: a program that had to start them
// would hand its output pipes on to them, and the test would wait for their end).
struct WineSetup {
  std::filesystem::path launcher;  // the wine command
  std::filesystem::path program;
  std::filesystem::path helpers;
  std::filesystem::path prefix;

  // Where "C:/Users/<kWineUser>/Documents" lies on this side.
  std::filesystem::path documents() const;
  // The environment of every program run under Wine, without WINEPATH.
  std::map<std::string, std::optional<std::string>> environment() const;
};
// Nothing when the variables are not all set or wine is not on PATH.
std::optional<WineSetup> wineSetup();

// A test of varlo.exe under Wine, set up by scripts/test-windows: skipped without that setup, and
// failed when it is incomplete. A test that extends SetUp goes on only while `ready()`.
class WineTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override;
  bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

  WineSetup wine;
};

// Makes the certificate authority in the PEM file `authority` trusted inside the prefix; gives the
// failure's text, or nothing.
std::string trustInPrefix(const WineSetup& wine, const std::filesystem::path& authority);

// A path of this side as Windows programs under Wine name it: drive Z: is the root folder.
std::string windowsPath(const std::filesystem::path& path);

// The game client as a test drives it: its state before and while Varlo talks to it, and what
// Varlo asked of it.
class GameClient {
 public:
  virtual ~GameClient() = default;
  virtual int port() const = 0;
  virtual void setPhase(const std::string& phase) = 0;
  virtual void setChampion(long long champion) = 0;
  virtual void setPatchStatus(int status) = 0;
  virtual void setInputSettings(const std::string& document) = 0;
  // Serves the champion summary made from `list` (see championSummaryFrom).
  virtual void setChampionSummary(const std::string& list) = 0;
  // The input settings the client holds now, as compact JSON.
  virtual std::string inputSettings() const = 0;
  // Answers GETs of `path` with `reply` instead of the state; nullopt goes back to the state.
  virtual void setRawReply(const std::string& path, const std::optional<sim::RawReply>& reply) = 0;
  virtual std::vector<sim::RecordedRequest> requests() const = 0;
  // The status that event socket upgrades get: 101 opens the socket, another refuses it.
  virtual void setSocketStatus(int status) = 0;
  // Closes the open event sockets: with a close frame, or (`abrupt`) by cutting their connections.
  virtual void closeSockets(bool abrupt) = 0;
  // The event sockets opened and refused so far, and the topics of each open one.
  virtual sim::EventSockets::Counts sockets() const = 0;

  // Whether an open event socket follows the game-flow phase and the champion-select session, as
  // Varlo's does once it has subscribed.
  bool followed() const;
  // The requests received so far other than event socket upgrades, which come as "GET /".
  std::vector<sim::RecordedRequest> apiRequests() const;

  // The bodies of the input-settings patches received so far, in order.
  std::vector<std::string> patches() const;
  // How many requests for `path` were received so far.
  std::size_t count(const std::string& method, const std::string& path) const;
};

// The status that every game client's event socket upgrades get at first: 101, which serves
// them, unless VARLO_E2E_SOCKET_STATUS names another, so that the suites can be run against a
// client without an event socket. Tests of the socket set theirs.
int initialSocketStatus();

// The simulator on a thread of this test, for kinds whose listing is a stand-in.
class GameClientInProcess : public GameClient {
 public:
  explicit GameClientInProcess(const std::string& token) : simulator_(token) {
    setSocketStatus(initialSocketStatus());
  }
  // Its API port, `port`, serves only `listenAfter` after construction (see GameClientSimulator).
  GameClientInProcess(const std::string& token, int port, std::chrono::milliseconds listenAfter,
                      sim::BeforeListening before)
      : simulator_(token, port, listenAfter, before) {
    setSocketStatus(initialSocketStatus());
  }
  int port() const override { return simulator_.port(); }
  void setPhase(const std::string& phase) override { simulator_.setPhase(phase); }
  void setChampion(long long champion) override { simulator_.setChampion(champion); }
  void setPatchStatus(int status) override { simulator_.setPatchStatus(status); }
  void setInputSettings(const std::string& document) override {
    simulator_.setInputSettings(document);
  }
  void setChampionSummary(const std::string& list) override { simulator_.setChampionSummary(list); }
  std::string inputSettings() const override { return simulator_.inputSettings(); }
  void setRawReply(const std::string& path, const std::optional<sim::RawReply>& reply) override {
    simulator_.setRawReply(path, reply);
  }
  std::vector<sim::RecordedRequest> requests() const override { return simulator_.requests(); }
  void setSocketStatus(int status) override { simulator_.eventSockets().setRefusal(status); }
  void closeSockets(bool abrupt) override { simulator_.eventSockets().closeAll(abrupt); }
  sim::EventSockets::Counts sockets() const override { return simulator_.eventSockets().counts(); }
  // TLS connections accepted so far.
  long connections() const { return simulator_.connections(); }
  // Walks through `steps` (see GameClientSimulator::runScript).
  void runScript(std::vector<sim::ScriptStep> steps) { simulator_.runScript(std::move(steps)); }

 private:
  sim::GameClientSimulator simulator_;
};

// The LeagueClientUx program, a process that the real listing finds, driven through its control
// endpoint. With `portOpensAfter`, its API port serves only that long after it starts, as a
// client that is still starting does, and until then refuses or resets connections (`before`).
class GameClientProcess : public GameClient {
 public:
  explicit GameClientProcess(const std::string& token,
                             std::chrono::seconds portOpensAfter = std::chrono::seconds(0),
                             sim::BeforeListening before = sim::BeforeListening::refuse);
  int port() const override { return port_; }
  void setPhase(const std::string& phase) override { put("/control/phase", phase); }
  void setChampion(long long champion) override {
    put("/control/champion", std::to_string(champion));
  }
  void setPatchStatus(int status) override { put("/control/patch-status", std::to_string(status)); }
  void setInputSettings(const std::string& document) override {
    put("/control/settings", document);
  }
  void setChampionSummary(const std::string& list) override {
    put("/control/champion-summary", list);
  }
  std::string inputSettings() const override;
  void setRawReply(const std::string& path, const std::optional<sim::RawReply>& reply) override;
  std::vector<sim::RecordedRequest> requests() const override;
  void setSocketStatus(int status) override {
    put("/control/socket-status", std::to_string(status));
  }
  void closeSockets(bool abrupt) override;
  sim::EventSockets::Counts sockets() const override;

 private:
  void put(const std::string& path, const std::string& body);

  std::unique_ptr<testing::ChildProcess> process_;
  std::unique_ptr<httplib::Client> control_;
  int port_ = 0;
};

// The static-data service's files under `root`: two versions, the newest with the English champion
// list of the fixtures (see englishChampionList).
sim::StaticDataSimulator::Options championData(const testing::ScratchFolder& root);

// A listing as wmic prints it, of one client whose command line holds `token` and `port`.
std::string wmicListing(const std::string& token, int port);
// A listing as macOS's ps prints it through grep, of one client whose command line holds `token`
// and `port`.
std::string macListing(const std::string& token, int port);
// How the suites that keep everything of a test under one scratch folder `root` start the mac
// kind's program: in `root`, with the home folder root/home, trusting root/authority.pem, the
// stand-in listing in root/bin first on PATH, and the static-data service at `staticDataPort`.
testing::ChildProcess::Options macKindRun(const std::filesystem::path& root, int staticDataPort);
// Unsets the proxy variables in `env`, the changes to a program's environment, so that its
// requests go straight to the simulators.
void unsetProxies(std::map<std::string, std::optional<std::string>>& env);
// Checks that `token` reached neither output of any of `runs`.
void expectTokenKept(const std::vector<std::unique_ptr<testing::ChildProcess>>& runs,
                     const std::string& token);
// Both outputs of `run`, for a failure's message.
std::string outputs(const testing::ChildProcess& run);

// Polls `ready` every 50 ms until it holds or the time is up; tells whether it held.
bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit = 30s);

// The texts of standard-error log lines, without their date-and-time prefix. A line without the
// prefix "YYYY/MM/DD HH:MM:SS " is given whole, marked "(no prefix) ", so that assertions show it.
std::vector<std::string> logTexts(const std::string& err);

// The client's input settings written as Varlo sends them (the plain form), from the values of
// the bindings that are set, keyed "evtCastSpell1" and so on in `GameEvents` and "CastSpell1" and
// so on in `WASD`: every other one of the 28 of `GameEvents` is the empty string, and `WASD`
// holds only those that are set, if any.
std::string plainForm(const std::map<std::string, std::string>& set);

}  // namespace varlo::e2e
