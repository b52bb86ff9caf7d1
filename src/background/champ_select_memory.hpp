#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lolclient/champion_summary.hpp"

namespace varlo::background {

// What the watcher keeps of one champion select: the bindings the client accepted, what the player
// was told of them, the lines logged, and the client's champion list where it was needed. The
// session cycle keeps it across its turns and lends it to each turn's watcher, so that a turn
// ending within a champion select (a line the console could not use, a failed request) neither
// sends those bindings again, over a key the player has changed in the client since, nor tells them
// again. It belongs to one client: a turn that finds another one (a client closed and opened again)
// starts afresh.
class ChampSelectMemory {
 public:
  // The bindings that the client last accepted, as sent, and for which champion.
  struct Accepted {
    std::int64_t champion = 0;
    std::string plain;
  };
  // What the player was last told was applied, and the window title's state that tells it.
  struct Announced {
    std::int64_t champion = 0;
    bool ownFile = false;
    std::string title;
  };

  // A turn has found the client at `port` with `token`: what was kept of another client is
  // forgotten.
  void ClientFound(std::string_view port, std::string_view token);
  // Champion select is over: the next one starts afresh.
  void Forget();
  // The window title's state for a turn that begins now: what was told last, or else ready.
  std::string Title() const;

  // The client's champion list, as the watcher asked for it to name a champion number that the
  // champion table does not know: asked once per champion select, empty when it could not be had.
  using Summary = std::vector<lolclient::LocalizedChampion>;

  std::optional<Accepted> accepted;
  std::optional<Announced> announced;
  std::set<std::string> logged;
  std::optional<Summary> championSummary;

 private:
  // The client this memory belongs to; none before the first turn.
  std::optional<std::pair<std::string, std::string>> client;
};

}  // namespace varlo::background
