#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace varlo::background {

// What the watcher keeps of one champion select: the bindings the client accepted, what the player
// was told of them, and the lines logged. The session cycle keeps it across its turns and lends it
// to each turn's watcher, so that a turn ending within a champion select (a line the console could
// not use, a failed request) neither sends those bindings again, over a key the player has changed
// in the client since, nor tells them again. It belongs to one client: a turn that finds another
// one (a client closed and opened again) starts afresh.
class ChampSelectMemory {
 public:
  // The bindings that the client last accepted, as sent, and for which champion.
  struct Accepted {
    std::int64_t champion = 0;
    std::string plain;
  };
  // What the player was last told was applied, or that the client refused, and the window
  // title's state that tells it.
  struct Announced {
    std::int64_t champion = 0;
    bool ownFile = false;
    std::string title;
    bool refused = false;
  };

  // A turn has found the client at `port` with `token`: what was kept of another client is
  // forgotten.
  void ClientFound(std::string_view port, std::string_view token);
  // Champion select is over: the next one starts afresh.
  void Forget();
  // The window title's state for a turn that begins now: what was told last, or else ready.
  std::string Title() const;

  std::optional<Accepted> accepted;
  std::optional<Announced> announced;
  std::set<std::string> logged;

 private:
  // The client this memory belongs to; none before the first turn.
  std::optional<std::pair<std::string, std::string>> client;
};

}  // namespace varlo::background
