/*
 * Maps small HTTP requests onto calls of one running simulator, so that scripts can read and
 * change its state from outside. Each route is a lambda that calls the simulator and answers with
 * text or JSON; input that fails a check here is answered with 400 and the reason. The simulator
 * holds the state, and this code keeps only a reference to it.
 */
#include "control_server.hpp"

#include <charconv>
#include <optional>
#include <string>

namespace varlo::sim {
namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// Accepts the text only if the whole of it is one number: "12x" fails because `end` stops early,
// and a value too large for long long fails through `error`. A leading space or plus sign is
// refused too, since from_chars skips neither.
std::optional<long long> parseNumber(const std::string& text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

void replyText(Response& response, const std::string& text) {
  response.set_content(text + "\n", "text/plain");
}

void refuse(Response& response, const std::string& why) {
  response.status = 400;
  replyText(response, why);
}

// Drops trailing whitespace only, so the newline that a shell's echo adds doesn't become part of a
// phase name. Leading whitespace stays, and makes a number unreadable.
std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// Reads a whole number from the request body and hands it to `use`.
template <class Use>
void withNumber(const Request& request, Response& response, Use use) {
  auto number = parseNumber(trimmed(request.body));
  if (!number) return refuse(response, "expected a whole number");
  // Runs before the reply is written, so the setter has returned by the time the client has its
  // answer. The reply is the parsed number, not the text: "007" comes back as 7.
  use(*number);
  replyText(response, std::to_string(*number));
}

nlohmann::ordered_json requestsJson(const std::vector<RecordedRequest>& requests) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& request : requests) {
    auto headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) headers.push_back({name, value});
    list.push_back({{"method", request.method},
                    {"path", request.path},
                    {"headers", headers},
                    {"body", request.body},
                    {"phase", request.state}});
  }
  return list;
}

}  // namespace

// The handlers capture the simulator by reference and httplib runs them on its own threads, so the
// simulator must outlive this server and its methods may be called from several threads at once.
ControlServer::ControlServer(GameClientSimulator& simulator, int port) : simulator_(simulator) {
  auto& sim = simulator_;
  http_.Get("/control/phase", [&sim](const Request&, Response& r) { replyText(r, sim.phase()); });
  http_.Put("/control/phase", [&sim](const Request& q, Response& r) {
    sim.setPhase(trimmed(q.body));
    replyText(r, sim.phase());
  });
  http_.Get("/control/champion",
            [&sim](const Request&, Response& r) { replyText(r, std::to_string(sim.champion())); });
  http_.Put("/control/champion", [&sim](const Request& q, Response& r) {
    withNumber(q, r, [&sim](long long n) { sim.setChampion(n); });
  });
  http_.Get("/control/skip-champion-select", [&sim](const Request&, Response& r) {
    replyText(r, sim.skipChampionSelect() ? "true" : "false");
  });
  http_.Put("/control/skip-champion-select", [&sim](const Request& q, Response& r) {
    const auto skip = trimmed(q.body);
    // The match is exact: "True" or "1" gets a 400 and leaves the flag as it was.
    if (skip != "true" && skip != "false") return refuse(r, "expected true or false");
    sim.setSkipChampionSelect(skip == "true");
    replyText(r, skip);
  });
  http_.Get("/control/settings", [&sim](const Request&, Response& r) {
    r.set_content(sim.inputSettings(), "application/json");
  });
  http_.Put("/control/settings", [&sim](const Request& q, Response& r) {
    try {
      sim.setInputSettings(q.body);
      r.set_content(sim.inputSettings(), "application/json");
    } catch (const nlohmann::json::exception& error) {
      refuse(r, error.what());
    }
  });
  http_.Get("/control/champion-summary", [&sim](const Request&, Response& r) {
    auto summary = sim.championSummary();
    // The summary is optional, so after a DELETE this answers 400 until another one is set.
    if (!summary) return refuse(r, "no champion summary is served");
    r.set_content(*summary, "application/json");
  });
  http_.Put("/control/champion-summary", [&sim](const Request& q, Response& r) {
    try {
      sim.setChampionSummary(q.body);
      r.set_content(*sim.championSummary(), "application/json");
    } catch (const std::invalid_argument& error) {
      refuse(r, error.what());
    }
  });
  http_.Delete("/control/champion-summary", [&sim](const Request&, Response& r) {
    sim.setChampionSummary(std::nullopt);
    replyText(r, "cleared");
  });
  http_.Get("/control/patch-status", [&sim](const Request&, Response& r) {
    replyText(r, std::to_string(sim.patchStatus()));
  });
  http_.Put("/control/patch-status", [&sim](const Request& q, Response& r) {
    withNumber(q, r, [&sim](long long n) { sim.setPatchStatus(static_cast<int>(n)); });
  });
  http_.Get("/control/patch-delay", [&sim](const Request&, Response& r) {
    replyText(r, std::to_string(sim.patchDelay().count()));
  });
  http_.Put("/control/patch-delay", [&sim](const Request& q, Response& r) {
    withNumber(q, r, [&sim](long long n) { sim.setPatchDelay(std::chrono::milliseconds(n)); });
  });
  http_.Post("/control/release-patches", [&sim](const Request&, Response& r) {
    sim.releaseHeldPatches();
    replyText(r, "released");
  });
  // The group keeps its leading slash, and the query isn't part of the match:
  // /control/reply/lol-gameflow/v1/session?status=404 sets a reply with status 404 for
  // "/lol-gameflow/v1/session". Without a status parameter the reply gets 200.
  http_.Put(R"(/control/reply(/.+))", [&sim](const Request& q, Response& r) {
    auto status = parseNumber(q.has_param("status") ? q.get_param_value("status") : "200");
    if (!status) return refuse(r, "status must be a whole number");
    // The body goes in untrimmed, so a test can set malformed JSON or trailing whitespace as the
    // reply.
    sim.setRawReply(q.matches[1], RawReply{static_cast<int>(*status), q.body});
    replyText(r, "set");
  });
  http_.Delete(R"(/control/reply(/.+))", [&sim](const Request& q, Response& r) {
    sim.setRawReply(q.matches[1], std::nullopt);
    replyText(r, "cleared");
  });
  http_.Get("/control/requests", [&sim](const Request&, Response& r) {
    r.set_content(requestsJson(sim.requests()).dump(), "application/json");
  });
  http_.Delete("/control/requests", [&sim](const Request&, Response& r) {
    sim.clearRequests();
    replyText(r, "cleared");
  });
  http_.Get("/control/connections", [&sim](const Request&, Response& r) {
    replyText(r, std::to_string(sim.connections()));
  });
  http_.Get("/control/socket-status", [&sim](const Request&, Response& r) {
    replyText(r, std::to_string(sim.eventSockets().refusal()));
  });
  http_.Put("/control/socket-status", [&sim](const Request& q, Response& r) {
    withNumber(q, r, [&sim](long long n) { sim.eventSockets().setRefusal(static_cast<int>(n)); });
  });
  http_.Post("/control/close-sockets", [&sim](const Request& q, Response& r) {
    // Only the presence of the parameter counts, so "?abrupt=false" cuts the connections too.
    sim.eventSockets().closeAll(q.has_param("abrupt"));
    replyText(r, "closed");
  });
  http_.Get("/control/sockets", [&sim](const Request&, Response& r) {
    auto counts = sim.eventSockets().counts();
    auto open = nlohmann::ordered_json::array();
    // Adds one inner array per open socket: [["OnJsonApiEvent"],[]] means two sockets, the second
    // without a subscription.
    for (const auto& topics : counts.open) open.push_back(topics);
    r.set_content(
        nlohmann::ordered_json{
            {"opened", counts.opened}, {"refused", counts.refused}, {"open", open}}
            .dump(),
        "application/json");
  });
  http_.Put("/control/script", [&sim](const Request& q, Response& r) {
    try {
      auto text = trimmed(q.body);
      // The text is turned into a script first, so text that namedScript rejects with
      // std::invalid_argument never reaches runScript.
      sim.runScript(namedScript(text));
      replyText(r, "started");
    } catch (const std::invalid_argument& error) {
      refuse(r, error.what());
    }
  });
  // Comes last so that no request can arrive while routes are still being added.
  thread_ = std::make_unique<ServerThread>(http_, port);
}

}  // namespace varlo::sim
