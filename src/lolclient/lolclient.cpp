#include "lolclient/lolclient.hpp"

#include "json/json.hpp"

namespace varlo::lolclient {
namespace {

constexpr char kCurrentChampion[] = "lol-champ-select/v1/current-champion";
constexpr char kChampSelectSession[] = "lol-champ-select/v1/session";
constexpr char kSession[] = "lol-gameflow/v1/session";
constexpr char kInputSettings[] = "lol-game-settings/v1/input-settings";
constexpr char kChampionSummary[] = "lol-game-data/assets/v1/champion-summary.json";

platform::HttpSettings loopbackSettings() {
  platform::HttpSettings settings;
  // The game client serves a self-signed certificate on the loopback address.
  settings.verifyCertificate = false;
  // A loopback address means whichever machine resolves it, so a proxy on another host would look
  // for the client on itself.
  settings.useProxy = false;
  settings.maxRedirects = 0;
  return settings;
}

}  // namespace

LoLClient::LoLClient(std::string authToken, std::string url)
    : http(std::make_shared<platform::HttpClient>(loopbackSettings())),
      authToken(std::move(authToken)),
      url_(std::move(url)) {}

std::string LoLClient::buildAuthorizationToken() const {
  // Basic authentication encodes the user name and the password joined by a colon; the user name
  // is the same for every connection.
  return base64("riot:" + authToken);
}

void LoLClient::setAuthorizationHeader(platform::HttpRequest& request) const {
  request.headers.emplace_back("Authorization", "Basic " + buildAuthorizationToken());
}

// A reply with an error status is still a success here, so callers must look at the status
// themselves where it matters. `path` is appended to `url_` with no separator, so `url_` has to
// end in a slash.
Result<platform::HttpResponse> LoLClient::perform(const char* method, const char* path,
                                                  const char* creating, const char* performing,
                                                  std::optional<std::string> body) const {
  auto request = platform::newHttpRequest(method, url_ + path, std::move(body));
  if (!request) return wrap(creating, request.error());
  setAuthorizationHeader(*request);
  auto response = http->send(*request);
  if (!response) return wrap(performing, response.error());
  return response;
}

Result<std::int64_t> LoLClient::GetLockedChampion() const {
  auto reply = perform("GET", kCurrentChampion, "Error creating GetCurrentChampion request: %s",
                       "Error performing GetCurrentChampion request: %s");
  if (!reply) return reply.error();
  // The client answers 404 once champion select is over: nothing is locked in any more.
  if (reply->status == 404) return std::int64_t{0};
  auto number = json::ReadInt64OrNull(reply->body);
  if (!number)
    return wrap("Error champion number from GetCurrentChampion response: %s", number.error());
  return number;
}

Result<ChampSelectSession> LoLClient::GetChampSelectSession() const {
  auto reply =
      perform("GET", kChampSelectSession, "Error creating GetChampSelectSession request: %s",
              "Error performing GetChampSelectSession request: %s");
  if (!reply) return reply.error();
  if (reply->status != 200) {
    return Error(fill("GetChampSelectSession response code is not 200: %s", reply->statusText));
  }
  auto session = ReadChampSelectSession(reply->body);
  if (!session) {
    return wrap("Error decoding champion-select session from GetChampSelectSession response: %s",
                session.error());
  }
  return session;
}

Result<game::Game> LoLClient::GetGameSession() const {
  auto reply = perform("GET", kSession, "Error creating GetGameSession request: %s",
                       "Error performing GetGameSession request: %s");
  if (!reply) return reply.error();
  // Refused credentials would otherwise read as "no game" for ever; failing sends the turn back
  // to discovery for the client's current ones.
  if (reply->status == 401 || reply->status == 403) {
    return Error(fill("GetGameSession request refused: %s", reply->statusText));
  }
  // Any other status, 404 included, gets this far, and the body alone decides the result.
  auto session = game::ReadGame(reply->body);
  if (!session)
    return wrap("Error decoding Game object from GetGameSession response: %s", session.error());
  return session;
}

Result<keybindings::KeyBindings> LoLClient::GetKeyBindings() const {
  auto reply = perform("GET", kInputSettings, "Error creating GetKeyBindings request: %s",
                       "Error performing GetKeyBindings request: %s");
  if (!reply) return reply.error();
  // The status is not checked, so this reader has to catch an error reply: taken as a record, it
  // would pass for a player with no bindings at all.
  auto bindings = keybindings::ReadInputSettings(reply->body);
  if (!bindings) {
    return wrap("Error decoding KeyBindings object from GetGameSettings response: %s",
                bindings.error());
  }
  return bindings;
}

Status LoLClient::PatchKeyBindings(keybindings::KeyBindings keybindings) const {
  // The plain form also carries the empty bindings, so a binding that was cleared is sent as empty
  // instead of being left out.
  auto plain = keybindings.MarshalJSON(false);
  if (!plain) return wrap("Unable to marshal keybindings into JSON: %s", plain.error());
  auto reply = perform("PATCH", kInputSettings, "Error creating PatchKeyBindings request: %s",
                       "Error performing PatchKeyBindings request: %s", std::move(*plain));
  if (!reply) return reply.error();
  // Only 200 counts as done; even another success code such as 204 is reported as an error.
  if (reply->status != 200) {
    return Error(fill("PatchKeyBindings response code is not 200: %s", reply->statusText));
  }
  return {};
}

Result<std::vector<LocalizedChampion>> LoLClient::GetChampionSummary() const {
  auto reply = perform("GET", kChampionSummary, "Error creating GetChampionSummary request: %s",
                       "Error performing GetChampionSummary request: %s");
  if (!reply) return reply.error();
  if (reply->status != 200) {
    return Error(fill("GetChampionSummary response code is not 200: %s", reply->statusText));
  }
  auto champions = ReadChampionSummary(reply->body);
  if (!champions) {
    return wrap("Error decoding champion summary from GetChampionSummary response: %s",
                champions.error());
  }
  return champions;
}

Result<std::unique_ptr<EventSocket>> LoLClient::OpenEventSocket() const {
  auto request = platform::newHttpRequest("GET", url_);
  if (!request) return wrap("Error creating event socket request: %s", request.error());
  setAuthorizationHeader(*request);
  auto socket = platform::openWebSocket(loopbackSettings(), *request);
  if (!socket) return wrap("Error opening the event socket: %s", socket.error());
  for (auto topic : {kGameflowPhaseTopic, kChampSelectSessionTopic}) {
    if (auto sent = (*socket)->send(SubscribeMessage(topic)); !sent) {
      return wrap("Error subscribing to the client's events: %s", sent.error());
    }
  }
  return std::make_unique<EventSocket>(std::move(*socket));
}

std::shared_ptr<LoLClient> NewLoLClient(const std::string& authToken, const std::string& clientURL,
                                        const std::string& port) {
  return std::make_shared<LoLClient>(authToken, fill(clientURL, port));
}

}  // namespace varlo::lolclient
