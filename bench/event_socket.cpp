// What following the client's event socket costs against asking the client, both roads in one
// run: two copies of Varlo (the mac kind, each finding its own simulated client through a
// stand-in listing) run side by side, one whose client serves the event socket and one whose
// client refuses it, so that both meet the same load of the machine.
//
//   bench_event_socket [SECONDS]   (default 60: how long the lobby is held, 600 for ten minutes;
//                                   champion select is held SECONDS too, at most 60)
//
// Prints, for each road and as ratios: the lobby held after the first pass (requests, new TLS
// connections, wake-ups and CPU time); the time from the phase becoming ChampSelect with a
// champion locked to the patch arriving; and champion select held (CPU time per pass). The asking
// road also opens the socket now and then (5, 10, 20, then every 60 s), and is refused: those
// openings are counted in its figures.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "processes.hpp"
#include "support/child_process.hpp"
#include "support/scratch.hpp"

namespace {

namespace fs = std::filesystem;
using namespace varlo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bench::Control;
using bench::fail;
using bench::program;
using testing::ChildProcess;

constexpr char kToken[] = "bench-token";

// Context switches of all the process's threads: each one a wake-up, or a thread put aside.
long wakeUps(pid_t pid) {
  long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::istringstream lines(bench::readText(task.path() / "status"));
    for (std::string line; std::getline(lines, line);) {
      for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
        if (line.starts_with(field)) total += std::stol(line.substr(std::string(field).size()));
      }
    }
  }
  return total;
}

// One road: a simulated client, with its event socket served or refused, and Varlo beside it.
class Road {
 public:
  Road(const char* name, bool socket, const fs::path& scratch, const bench::Env& env)
      : name(name), socket(socket), root_(scratch / name) {
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "bin");
    client_ = std::make_unique<ChildProcess>(
        program(LOLSIM_PROGRAM, {std::string("--remoting-auth-token=") + kToken,
                                 "--info-file=" + (root_ / "lolsim").string()}));
    const int appPort = bench::waitForPort(root_ / "lolsim", "app-port");
    control = std::make_unique<Control>(bench::waitForPort(root_ / "lolsim", "control-port"));
    if (!socket) control->call("PUT", "socket-status", "503");
    // As macOS's ps lists the client, through the grep that the program runs.
    std::ofstream(root_ / "listing")
        << "81234 ??         3:02.11 /Applications/League of Legends.app/Contents/LoL/"
           "League of Legends.app/Contents/MacOS/LeagueClientUx --remoting-auth-token="
        << kToken << " --app-port=" << appPort << "\n";
    std::ofstream(root_ / "bin/bash")
        << "#!/bin/sh\nexec /bin/cat '" << (root_ / "listing").string() << "'\n";
    fs::permissions(root_ / "bin/bash", fs::perms::owner_all);

    bench::Env varloEnv = env;
    varloEnv["HOME"] = (root_ / "home").string();
    varloEnv["PATH"] = (root_ / "bin").string() + ":/usr/bin:/bin";
    auto options = program(VARLO_MAC_KIND_PROGRAM, {}, varloEnv);
    options.workingFolder = root_;
    varlo_ = std::make_unique<ChildProcess>(options);
    if (!varlo_->waitForOut("Varlo is running")) fail(std::string(name) + ": " + varlo_->err());
  }

  // Waits for the first pass, and on the socket's road for the socket to follow the client.
  void waitForFirstPass() {
    for (auto until = Clock::now() + 20s; !firstPassMade();) {
      if (Clock::now() > until) fail(std::string(name) + ": no first pass: " + varlo_->err());
      std::this_thread::sleep_for(20ms);
    }
  }

  pid_t pid() const { return varlo_->pid(); }

  // Sets the phase and waits for a pass that finds it; gives how long that took.
  std::chrono::duration<double, std::milli> passAfterPhase(const std::string& phase) {
    const long before = control->sessionRequests();
    const auto changed = Clock::now();
    control->call("PUT", "phase", phase);
    while (control->sessionRequests() == before) std::this_thread::sleep_for(1ms);
    return Clock::now() - changed;
  }

  // Locks a champion in the lobby (no event of the phase), then makes the phase ChampSelect (one
  // event); gives the time until the patch arrives.
  std::chrono::duration<double, std::milli> patchAfterChampSelect() {
    control->call("PUT", "champion", "103");
    const long before = control->patches();
    const auto changed = Clock::now();
    control->call("PUT", "phase", "ChampSelect");
    for (auto until = changed + 30s; control->patches() == before;) {
      if (Clock::now() > until) fail(std::string(name) + ": no patch: " + varlo_->err());
      std::this_thread::sleep_for(1ms);
    }
    return Clock::now() - changed;
  }

  const char* name;
  const bool socket;
  std::unique_ptr<Control> control;

 private:
  bool firstPassMade() {
    if (control->sessionRequests() == 0) return false;
    const std::string sockets = control->call("GET", "sockets");
    return !socket ||
           sockets.find("OnJsonApiEvent_lol-champ-select_v1_session") != std::string::npos;
  }

  fs::path root_;
  std::unique_ptr<ChildProcess> client_;
  std::unique_ptr<ChildProcess> varlo_;
};

struct Usage {
  double cpuSeconds = 0;
  long wakeUps = 0;
  long requests = 0;
  long connections = 0;
  long passes = 0;  // champion requests, one a champion-select pass
};

// Measures both roads over the same `window`, from now.
std::vector<Usage> measure(std::vector<Road*> roads, std::chrono::seconds window) {
  std::vector<Usage> start;
  for (auto* road : roads) {
    road->control->call("DELETE", "requests");
    start.push_back(
        {bench::cpuSeconds(road->pid()), wakeUps(road->pid()), 0, road->control->connections(), 0});
  }
  std::this_thread::sleep_for(window);
  std::vector<Usage> used;
  for (std::size_t i = 0; i < roads.size(); ++i) {
    auto& control = *roads[i]->control;
    used.push_back({bench::cpuSeconds(roads[i]->pid()) - start[i].cpuSeconds,
                    wakeUps(roads[i]->pid()) - start[i].wakeUps, control.count(),
                    control.connections() - start[i].connections, control.championRequests()});
  }
  return used;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds from the lobby to a champion select with a champion locked, each timed to its patch,
// then back to the lobby, waiting for the pass that finds it (which forgets the champion select,
// so that the next one patches again). Before each round, the road waits `before(round)`.
std::vector<double> patchTimes(Road& road, int rounds,
                               std::chrono::milliseconds (*before)(int round)) {
  std::vector<double> ms;
  for (int round = 0; round < rounds; ++round) {
    std::this_thread::sleep_for(before(round));
    ms.push_back(road.patchAfterChampSelect().count());
    road.control->call("PUT", "champion", "0");
    (void)road.passAfterPhase("Lobby");
  }
  return ms;
}

void printTimes(const char* name, const std::vector<double>& ms) {
  std::printf("  %-7s median %8.1f ms, %.1f-%.1f ms over %zu rounds\n", name, median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
              ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
  if (seconds <= 0) fail("usage: bench_event_socket [SECONDS]");
  testing::ScratchFolder scratch;
  const bench::StaticData staticData(scratch.path());
  bench::Env env = staticData.env;
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    env[proxy] = std::nullopt;
  }

  Road events("socket", true, scratch.path(), env);
  Road asking("asking", false, scratch.path(), env);
  events.waitForFirstPass();
  asking.waitForFirstPass();

  // The lobby held.
  const auto lobby = measure({&events, &asking}, std::chrono::seconds(seconds));
  std::printf("lobby held %d s, after the first pass:\n", seconds);
  for (std::size_t i = 0; i < 2; ++i) {
    const Usage& u = lobby[i];
    std::printf(
        "  %-7s %4ld requests, %4ld new TLS connections, %6.1f wake-ups a minute, "
        "CPU %.3f ms\n",
        i == 0 ? "socket" : "asking", u.requests, u.connections,
        static_cast<double>(u.wakeUps) * 60 / seconds, u.cpuSeconds * 1000);
  }
  std::printf(
      "  ratio: CPU socket/asking %.5f (goal <= 0.05); socket requests and connections "
      "%ld and %ld (goal 0)\n",
      lobby[0].cpuSeconds / lobby[1].cpuSeconds, lobby[0].requests, lobby[0].connections);

  // From the phase becoming ChampSelect to the patch, on both roads at once. Asking's rounds
  // start at several points of its 10-second wait.
  std::vector<double> socketMs, askingMs;
  std::thread socketRounds([&] {
    socketMs = patchTimes(events, 21, [](int) { return std::chrono::milliseconds(200); });
  });
  askingMs =
      patchTimes(asking, 5, [](int round) { return std::chrono::milliseconds(2000 * round); });
  socketRounds.join();
  std::printf("phase ChampSelect with a champion locked, to the patch:\n");
  printTimes("socket", socketMs);
  printTimes("asking", askingMs);
  std::printf("  ratio: median socket/asking %.4f; socket median under 50 ms: %s\n",
              median(socketMs) / median(askingMs), median(socketMs) < 50 ? "yes" : "NO");

  // Champion select held, the client holding the bindings: a pass a second on both roads.
  const int held = std::min(seconds, 60);
  for (Road* road : {&events, &asking}) (void)road->patchAfterChampSelect();
  const auto champSelect = measure({&events, &asking}, std::chrono::seconds(held));
  std::printf("champion select held %d s:\n", held);
  for (std::size_t i = 0; i < 2; ++i) {
    const Usage& u = champSelect[i];
    std::printf("  %-7s %3ld passes, CPU %.3f ms a pass\n", i == 0 ? "socket" : "asking", u.passes,
                u.cpuSeconds * 1000 / static_cast<double>(std::max(u.passes, 1L)));
  }
  const double perPass =
      (champSelect[0].cpuSeconds / static_cast<double>(std::max(champSelect[0].passes, 1L))) /
      (champSelect[1].cpuSeconds / static_cast<double>(std::max(champSelect[1].passes, 1L)));
  std::printf("  ratio: CPU a pass socket/asking %.3f (goal <= 1.10)\n", perPass);
  return 0;
}
