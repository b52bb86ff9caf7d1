#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/base64.hpp"
#include "common/result.hpp"
#include "game/game.hpp"
#include "keybindings/keybindings.hpp"
#include "lolclient/champ_select_session.hpp"
#include "lolclient/champion_summary.hpp"
#include "lolclient/event_socket.hpp"
#include "platform/http.hpp"

namespace varlo::lolclient {

// The connection to the game client's local HTTPS API. Both workers of a turn use one connection
// at the same time: its fields never change after construction and each call makes its own
// request, so no lock is needed.
class LoLClient {
 public:
  LoLClient(std::string authToken, std::string url);

  // The number of the champion the player has locked in; 0 while none is.
  Result<std::int64_t> GetLockedChampion() const;
  // The champion-select session; only a reply with status 200 counts.
  Result<ChampSelectSession> GetChampSelectSession() const;
  Result<game::Game> GetGameSession() const;
  // The client's current ability-cast bindings.
  Result<keybindings::KeyBindings> GetKeyBindings() const;
  Status PatchKeyBindings(keybindings::KeyBindings keybindings) const;
  // The champions with their names in the client's language; only a reply with status 200 counts.
  Result<std::vector<LocalizedChampion>> GetChampionSummary() const;
  // Opens the client's event socket, with the same authorization and certificate handling as the
  // requests, and subscribes to the game-flow phase and the champion-select session.
  Result<std::unique_ptr<EventSocket>> OpenEventSocket() const;

  const std::string& url() const { return url_; }

 private:
  Result<platform::HttpResponse> perform(const char* method, const char* path, const char* creating,
                                         const char* performing,
                                         std::optional<std::string> body = std::nullopt) const;
  void setAuthorizationHeader(platform::HttpRequest& request) const;
  std::string buildAuthorizationToken() const;

  std::shared_ptr<const platform::HttpClient> http;
  std::string authToken;
  std::string url_;
};

// A connection whose base address is `clientURL` with its one "%s" replaced by `port`. Nothing is
// checked or sent here.
std::shared_ptr<LoLClient> NewLoLClient(const std::string& authToken, const std::string& clientURL,
                                        const std::string& port);

using varlo::base64;

}  // namespace varlo::lolclient
