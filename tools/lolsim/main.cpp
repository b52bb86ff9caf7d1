// LeagueClientUx: a stand-in for the game client's user-interface process, for the demo and tests.
//
//   LeagueClientUx --remoting-auth-token=TOKEN [--app-port=PORT] [--control-port=PORT]
//                  [--script=demo|swiftplay|FILE] [--info-file=PATH]
//                  [--champion-summary=FILE]
//                  [--listen-after=SECONDS [--before-listening=reset]] [--lockfile-dir=DIR]
//
// The process is found by listing processes, like the real client: its command line holds the
// port and the token. Without --app-port (or with 0) it picks a free port and starts itself again
// with that port on its command line (on Windows, which cannot do that, the port must be given).
// It serves until SIGINT or SIGTERM (on Windows, Ctrl-C or Ctrl-Break).
//
// Like a client that is still starting, --listen-after opens the app port only SECONDS after
// start (the control port opens at once); until then the port refuses connections, or with
// --before-listening=reset accepts and resets each one. Like the client, --lockfile-dir keeps the
// file "lockfile" in DIR while it runs: "LeagueClient:<pid>:<port>:<token>:https".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control_server.hpp"
#include "game_client_simulator.hpp"
#include "program.hpp"
#include "relaunch.hpp"

namespace {

using varlo::sim::Options;

const char* const kUsage =
    "usage: LeagueClientUx --remoting-auth-token=TOKEN [--app-port=PORT] [--control-port=PORT]\n"
    "                      [--script=demo|swiftplay|FILE] [--info-file=PATH]\n"
    "                      [--champion-summary=FILE]\n"
    "                      [--listen-after=SECONDS [--before-listening=reset]]\n"
    "                      [--lockfile-dir=DIR]\n";

int portOption(const Options& options, const std::string& name) {
  auto found = options.find(name);
  if (found == options.end()) return 0;
  int port = std::stoi(found->second);
  if (port < 0 || port > 65535) throw std::invalid_argument("bad port " + found->second);
  return port;
}

// Starts this program again with the port on its command line, where process listings see it.
[[noreturn]] void restartWithPort(int argc, char** argv, int port) {
  std::vector<std::string> args{argv[0], "--app-port=" + std::to_string(port)};
  for (int i = 1; i < argc; ++i) {
    if (!std::string(argv[i]).starts_with("--app-port=")) args.emplace_back(argv[i]);
  }
  varlo::sim::relaunchWith(std::move(args));
}

std::string readFile(const std::string& name, const std::string& what) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw std::invalid_argument("unable to read " + what + " " + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<varlo::sim::ScriptStep> loadScript(const std::string& name) {
  if (name == "demo" || name == "swiftplay") return varlo::sim::namedScript(name);
  return varlo::sim::parseScript(readFile(name, "script"));
}

void serve(int argc, char** argv, const std::function<void()>& waitForStop) {
  Options options = varlo::sim::parseOptions(argc, argv);
  if (!options.contains("remoting-auth-token")) throw std::invalid_argument("no token given");
  int appPort = portOption(options, "app-port");
  if (appPort == 0) restartWithPort(argc, argv, varlo::sim::freePort());

  const auto listenAfter = options.contains("listen-after")
                               ? std::chrono::milliseconds(static_cast<long long>(
                                     std::stod(options["listen-after"]) * 1000))
                               : std::chrono::milliseconds(0);
  const auto before = options.contains("before-listening") ? options["before-listening"] : "refuse";
  if (before != "refuse" && before != "reset") {
    throw std::invalid_argument("--before-listening is refuse or reset");
  }
  varlo::sim::GameClientSimulator simulator(
      options["remoting-auth-token"], appPort, listenAfter,
      before == "reset" ? varlo::sim::BeforeListening::reset : varlo::sim::BeforeListening::refuse);
  varlo::sim::ControlServer control(simulator, portOption(options, "control-port"));
  std::filesystem::path lockfile;
  if (options.contains("lockfile-dir")) {
    lockfile = std::filesystem::path(options["lockfile-dir"]) / "lockfile";
    varlo::sim::writeFileAtomically(
        lockfile.string(), "LeagueClient:" + std::to_string(varlo::sim::currentProcessId()) + ":" +
                               std::to_string(appPort) + ":" + simulator.token() + ":https");
  }
  if (options.contains("script")) simulator.runScript(loadScript(options["script"]));
  if (options.contains("champion-summary")) {
    simulator.setChampionSummary(readFile(options["champion-summary"], "champion list"));
  }

  std::cout << "LeagueClientUx serving https://127.0.0.1:" << simulator.port()
            << "/ control http://127.0.0.1:" << control.port() << "/" << std::endl;
  if (options.contains("info-file")) {
    varlo::sim::writeFileAtomically(options["info-file"],
                                    "app-port=" + std::to_string(simulator.port()) +
                                        "\ncontrol-port=" + std::to_string(control.port()) + "\n");
  }
  waitForStop();
  if (!lockfile.empty()) std::filesystem::remove(lockfile);
}

}  // namespace

int main(int argc, char** argv) {
  return varlo::sim::runUntilStopped(
      "LeagueClientUx", kUsage,
      [&](const std::function<void()>& waitForStop) { serve(argc, argv, waitForStop); });
}
