// What Varlo costs while it holds a champion select: the real program runs against the game-client
// and static-data simulators with a champion locked in, and beside it, in the same run, the floor
// program (bench_floor) makes the same two requests a second over one kept-alive handle, both at
// the same time so that both meet the same load of the machine. Once the client holds the
// champion's bindings, a pass sends nothing more.
//
//   bench_champ_select [SECONDS]     (default 60: how long both hold champion select)
//
// Prints: start-up to banner, first with the champion list downloaded and with it saved from an
// earlier start, side by side; then peak and steady resident memory, CPU time per pass, and TLS
// connections accepted per minute, for Varlo and for the floor, and the patches Varlo sent while
// champion select was held.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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
using Clock = std::chrono::steady_clock;
using bench::Control;
using bench::cpuSeconds;
using bench::Env;
using bench::fail;
using bench::program;
using bench::readText;
using bench::waitForPort;
using testing::ChildProcess;

constexpr char kToken[] = "bench-token";

// A field of /proc/<pid>/status in kB, e.g. "VmRSS" or "VmHWM".
long statusKb(pid_t pid, const std::string& field) {
  std::istringstream lines(readText("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  fail("no " + field + " for process " + std::to_string(pid));
}

struct Figures {
  long peakKb = 0;       // VmHWM at the end: the process's whole life
  long steadyMinKb = 0;  // VmRSS over the held window
  long steadyMaxKb = 0;
  long firstTenthMaxKb = 0;  // VmRSS in the window's first and last tenth: growth shows here
  long lastTenthMaxKb = 0;
  double cpuSeconds = 0;
  long passes = 0;
  double cpuPerPassMs() const { return cpuSeconds * 1000 / static_cast<double>(passes); }
};

// Samples one process's memory and CPU time over the held window.
class Sampler {
 public:
  explicit Sampler(pid_t pid) : pid_(pid), cpu_(cpuSeconds(pid)) {
    figures_.steadyMinKb = statusKb(pid, "VmRSS");
  }

  void sample(bool firstTenth, bool lastTenth) {
    const long rss = statusKb(pid_, "VmRSS");
    figures_.steadyMinKb = std::min(figures_.steadyMinKb, rss);
    figures_.steadyMaxKb = std::max(figures_.steadyMaxKb, rss);
    if (firstTenth) figures_.firstTenthMaxKb = std::max(figures_.firstTenthMaxKb, rss);
    if (lastTenth) figures_.lastTenthMaxKb = std::max(figures_.lastTenthMaxKb, rss);
  }

  Figures finish(long passes) {
    figures_.cpuSeconds = cpuSeconds(pid_) - cpu_;
    figures_.passes = passes;
    if (passes == 0) fail("no pass of process " + std::to_string(pid_));
    figures_.peakKb = statusKb(pid_, "VmHWM");
    return figures_;
  }

 private:
  pid_t pid_;
  double cpu_;
  Figures figures_;
};

std::size_t dots(const ChildProcess& floor) {
  const std::string out = floor.out();
  return static_cast<std::size_t>(std::count(out.begin(), out.end(), '.'));
}

struct Held {
  Figures varlo, floor;
  double connectionsPerMinute = 0;
  long varloPatches = 0;
};

// Holds champion select for `seconds` with Varlo and the floor side by side, so that both meet
// the same load of the machine, sampling each one's memory and CPU time. Varlo's passes are the
// patches that the game-client simulator received less the floor's.
Held hold(pid_t varlo, const ChildProcess& floor, Control& control, int seconds) {
  control.call("DELETE", "requests");
  const std::size_t floorPasses = dots(floor);
  const long connections = control.connections();
  Sampler ours(varlo), bare(floor.pid());
  const auto start = Clock::now();
  const auto window = std::chrono::milliseconds(seconds * 1000);
  for (auto now = start; now - start < window; now = Clock::now()) {
    ours.sample(now - start<window / 10, now - start> window * 9 / 10);
    bare.sample(now - start<window / 10, now - start> window * 9 / 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const auto floorMade = static_cast<long>(dots(floor) - floorPasses);
  Held held;
  held.floor = bare.finish(floorMade);
  held.varlo = ours.finish(control.championRequests() - floorMade);
  held.varloPatches = control.patches();
  held.connectionsPerMinute =
      static_cast<double>(control.connections() - connections) * 60 / elapsed;
  return held;
}

void print(const char* who, const Figures& f) {
  std::printf(
      "%-6s peak %6.1f MB | held RSS %5.1f-%5.1f MB (first tenth %5.1f, last tenth %5.1f) | "
      "CPU %.3f ms/pass over %ld passes\n",
      who, f.peakKb / 1024.0, f.steadyMinKb / 1024.0, f.steadyMaxKb / 1024.0,
      f.firstTenthMaxKb / 1024.0, f.lastTenthMaxKb / 1024.0, f.cpuPerPassMs(), f.passes);
}

// One start of Varlo with its data under `home`, timed from its start to the banner, where it is
// ended.
double startUpMs(const fs::path& home, Env env) {
  env["HOME"] = home.string();
  const auto started = Clock::now();
  ChildProcess varlo(program(VARLO_PROGRAM, {}, env));
  if (!varlo.waitForOut("Varlo is running")) fail("no banner: " + varlo.err());
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  varlo.kill();
  return ms;
}

// The inode of the saved champion list: a start that downloads the list replaces the file.
ino_t savedListInode(const fs::path& home) {
  struct stat info {};
  const auto file = home / "Documents/VarloData/cache/champion-list";
  if (::stat(file.c_str(), &info) != 0) fail("no saved champion list in " + home.string());
  return info.st_ino;
}

void printStartUps(const char* which, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf(
      "start-up to banner, champion list %s: median %.1f ms, %.1f-%.1f ms over %zu starts\n", which,
      ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

// Start-ups that download the champion list (an empty data folder each time) against start-ups
// that find it saved (the same version, saved by a first start), taking turns so that both meet
// the same load of the machine.
void compareStartUps(const fs::path& scratch, const Env& env, int rounds) {
  const fs::path fresh = scratch / "fresh-home";
  const fs::path saved = scratch / "saved-home";
  (void)startUpMs(saved, env);
  const ino_t savedList = savedListInode(saved);
  std::vector<double> downloaded, fromSaved;
  for (int round = 0; round < rounds; ++round) {
    fs::remove_all(fresh);
    downloaded.push_back(startUpMs(fresh, env));
    fromSaved.push_back(startUpMs(saved, env));
  }
  if (savedListInode(saved) != savedList) fail("a start with the list saved downloaded it");
  printStartUps("downloaded", downloaded);
  printStartUps("saved", fromSaved);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::stoi(argv[1]) : 60;
  testing::ScratchFolder scratch;
  const bench::StaticData staticData(scratch.path());
  ChildProcess gameClient(
      program(LOLSIM_PROGRAM, {std::string("--remoting-auth-token=") + kToken,
                               "--info-file=" + (scratch.path() / "lolsim").string()}));
  const int appPort = waitForPort(scratch.path() / "lolsim", "app-port");
  Control control(waitForPort(scratch.path() / "lolsim", "control-port"));
  const Env& env = staticData.env;
  // In the lobby, so that the starts apply nothing.
  compareStartUps(scratch.path(), env, 15);

  control.call("PUT", "phase", "ChampSelect");
  control.call("PUT", "champion", "103");

  // Varlo, from its start to the banner of the console loop.
  const auto started = Clock::now();
  Env varloEnv = env;
  varloEnv["HOME"] = (scratch.path() / "home").string();
  ChildProcess varlo(program(VARLO_PROGRAM, {}, varloEnv));
  if (!varlo.waitForOut("Varlo is running")) fail("no banner: " + varlo.err());
  const double startupMs =
      std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  for (auto until = Clock::now() + std::chrono::seconds(20); control.patches() == 0;) {
    if (Clock::now() > until) fail("Varlo applied no bindings: " + varlo.err());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::printf("start-up to banner: %.0f ms\n", startupMs);

  ChildProcess floor(program(FLOOR_PROGRAM, {std::to_string(appPort), kToken}));
  if (!floor.waitForOut(".")) fail("the floor made no pass: " + floor.err());

  const Held held = hold(varlo.pid(), floor, control, seconds);
  print("varlo", held.varlo);
  print("floor", held.floor);
  std::printf("TLS connections accepted per minute, both together: %.2f (goal <= 2)\n",
              held.connectionsPerMinute);
  std::printf("patches Varlo sent while champion select was held: %ld (goal 0)\n",
              held.varloPatches);
  std::printf(
      "ratios: peak memory %.2f x the floor (goal <= 1.25), CPU per pass %.2f x (goal <= 1.5)\n",
      static_cast<double>(held.varlo.peakKb) / static_cast<double>(held.floor.peakKb),
      held.varlo.cpuPerPassMs() / held.floor.cpuPerPassMs());
  return 0;
}
