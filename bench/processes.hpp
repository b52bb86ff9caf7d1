#pragma once

// What the benchmarks that run the real program beside the simulators share: reading the ports
// that the simulators write, a process's CPU time, and the game-client simulator's control
// endpoint.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "json/json.hpp"
#include "platform/http.hpp"
#include "support/child_process.hpp"

namespace varlo::bench {

[[noreturn]] inline void fail(const std::string& why) {
  std::fprintf(stderr, "benchmark failed: %s\n", why.c_str());
  std::exit(1);
}

inline std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The value of "name=N" in an info file that a simulator writes once it listens.
inline int waitForPort(const std::filesystem::path& infoFile, const std::string& name) {
  using Clock = std::chrono::steady_clock;
  for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
    std::istringstream lines(readText(infoFile));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(name + "=")) return std::stoi(line.substr(name.size() + 1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  fail("no " + name + " in " + infoFile.string());
}

// Time on the CPU of all the process's threads, from the scheduler's own nanosecond counts.
inline double cpuSeconds(pid_t pid) {
  double total = 0;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::istringstream stat(readText(task.path() / "schedstat"));
    double ns = 0;
    stat >> ns;
    total += ns / 1e9;
  }
  return total;
}

using Env = std::map<std::string, std::optional<std::string>>;

inline testing::ChildProcess::Options program(const char* path, std::vector<std::string> args,
                                              Env env = {}) {
  testing::ChildProcess::Options options;
  options.program = path;
  options.args = std::move(args);
  options.env = std::move(env);
  return options;
}

// The simulator's plain-HTTP control endpoint.
class Control {
 public:
  explicit Control(int port) : base_("http://127.0.0.1:" + std::to_string(port) + "/control/") {}

  std::string call(const std::string& method, const std::string& path,
                   std::optional<std::string> body = std::nullopt) {
    auto request = platform::newHttpRequest(method, base_ + path, std::move(body));
    if (!request) fail(request.error().text());
    auto reply = http_.send(*request);
    if (!reply || reply->status / 100 != 2) fail("control " + method + " " + path + " failed");
    return reply->body;
  }

  // The requests received with `method` for `path` (any, when empty), since the log was last
  // emptied; event socket upgrades ("GET /") are not counted.
  long count(const std::string& method = "", const std::string& path = "") {
    auto requests = json::parse(call("GET", "requests"), json::ReadMode::Strict);
    if (!requests) fail("control requests do not read");
    return std::count_if(
        requests->asArray().begin(), requests->asArray().end(), [&](const json::Value& request) {
          auto* got = request.asObject().find("method");
          auto* at = request.asObject().find("path");
          if (!got || !at || at->asString() == "/") return false;
          return method.empty() || (got->asString() == method && at->asString() == path);
        });
  }
  long patches() { return count("PATCH", "/lol-game-settings/v1/input-settings"); }
  // One a pass, for Varlo and the floor alike.
  long championRequests() { return count("GET", "/lol-champ-select/v1/current-champion"); }
  long sessionRequests() { return count("GET", "/lol-gameflow/v1/session"); }
  long connections() { return std::stol(call("GET", "connections")); }

 private:
  static platform::HttpSettings settings() {
    platform::HttpSettings s;
    s.useProxy = false;
    return s;
  }
  std::string base_;
  platform::HttpClient http_{settings()};
};

// The static-data service as a program, under `scratch`: two versions, the newest with the
// champion list of the fixtures. `env` is what Varlo needs to reach it: its address, and its
// certificate authority trusted.
class StaticData {
 public:
  explicit StaticData(const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    const fs::path root = scratch / "static";
    fs::create_directories(root / "api");
    fs::create_directories(root / "cdn/15.12.1/data/en_US");
    std::ofstream(root / "api/versions.json") << R"(["15.12.1","15.11.1"])";
    fs::copy_file(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json",
                  root / "cdn/15.12.1/data/en_US/champion.json");
    process_ = std::make_unique<testing::ChildProcess>(program(
        DDSIM_PROGRAM, {"--root=" + root.string(), "--ca-out=" + (scratch / "ca.pem").string(),
                        "--info-file=" + (scratch / "ddsim").string()}));
    const int port = waitForPort(scratch / "ddsim", "port");
    env = {{"SSL_CERT_FILE", (scratch / "ca.pem").string()},
           {"VARLO_DATA_DRAGON_URL", "https://127.0.0.1:" + std::to_string(port) + "/"}};
  }

  Env env;

 private:
  std::unique_ptr<testing::ChildProcess> process_;
};

}  // namespace varlo::bench
