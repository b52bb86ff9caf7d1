#include "harness.hpp"

#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <thread>

namespace varlo::e2e {

std::string kindName(Kind kind) {
  switch (kind) {
    case Kind::Linux:
      return "linux";
    case Kind::Windows:
      return "windows";
    case Kind::Mac:
      return "mac";
  }
  return "unknown";
}

std::filesystem::path programFor(Kind kind) {
  switch (kind) {
    case Kind::Linux:
      return VARLO_LINUX_KIND_PROGRAM;
    case Kind::Windows:
      return VARLO_WINDOWS_KIND_PROGRAM;
    case Kind::Mac:
      return VARLO_MAC_KIND_PROGRAM;
  }
  return {};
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

std::size_t GameClient::count(const std::string& method, const std::string& path) const {
  std::size_t found = 0;
  for (const auto& request : requests()) {
    if (request.method == method && request.path == path) ++found;
  }
  return found;
}

GameClientProcess::GameClientProcess(const std::string& token) {
  process_ = std::make_unique<testing::ChildProcess>(testing::ChildProcess::Options{
      VARLO_GAME_CLIENT_PROGRAM, {"--remoting-auth-token=" + token}, {}, {}});
  // The first line: "LeagueClientUx serving https://127.0.0.1:P/ control http://127.0.0.1:C/".
  static const std::regex serving(
      R"(https://127\.0\.0\.1:(\d+)/ control http://127\.0\.0\.1:(\d+)/\n)");
  std::smatch match;
  auto listening = [&](const std::string& out, const std::string&) {
    return std::regex_search(out, match, serving);
  };
  if (!process_->waitFor(listening, 30s)) {
    throw std::runtime_error("LeagueClientUx did not start: " + process_->err());
  }
  port_ = std::stoi(match[1]);
  control_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(match[2]));
}

void GameClientProcess::put(const std::string& path, const std::string& body) {
  auto response = control_->Put(path, body, "text/plain");
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint refused " + path);
  }
}

std::vector<sim::RecordedRequest> GameClientProcess::requests() const {
  auto response = control_->Get("/control/requests");
  if (!response || response->status != 200) {
    throw std::runtime_error("the simulator's control endpoint gave no requests");
  }
  std::vector<sim::RecordedRequest> requests;
  for (const auto& entry : nlohmann::json::parse(response->body)) {
    sim::RecordedRequest request{entry["method"], entry["path"], {}, entry["body"]};
    for (const auto& header : entry["headers"]) request.headers.emplace_back(header[0], header[1]);
    requests.push_back(std::move(request));
  }
  return requests;
}

bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
}

std::vector<std::string> logTexts(const std::string& err) {
  static const std::regex prefixed(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.*))");
  std::vector<std::string> texts;
  std::size_t start = 0;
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
  std::size_t used = 0;
  for (int slot = 1; slot <= 4; ++slot) {
    for (const char* variant :
         {"Cast", "NormalCast", "SelfCast", "SmartCast", "SmartCastWithIndicator",
          "SmartPlusSelfCast", "SmartPlusSelfCastWithIndicator"}) {
      std::string key = "evt" + std::string(variant) + "Spell" + std::to_string(slot);
      auto value = set.find(key);
      if (value != set.end()) ++used;
      if (body.back() != '{') body += ',';
      body += '"' + key + R"(":")" + (value == set.end() ? "" : value->second) + '"';
    }
  }
  if (used != set.size()) throw std::invalid_argument("not an ability-cast binding key");
  return body + "}}";
}

}  // namespace varlo::e2e
