#pragma once

#include <cstdint>
#include <optional>

#include "background/champ_select_memory.hpp"
#include "datadragon/datadragon.hpp"

namespace varlo::background {

// Tells the player what the watcher applies, once for each change within a champion select: the
// champion's own bindings or the default ones, and for which champion. The window's title says it
// too, until champion select ends. What was told last is kept in `announced`, which outlives the
// turn (see ChampSelectMemory).
class Announcer {
 public:
  Announcer(const datadragon::ChampionMap& championMap,
            std::optional<ChampSelectMemory::Announced>& announced)
      : championMap(championMap), announced(announced) {}

  // After the client has accepted a patch: one line on standard output and the window's title,
  // unless the same champion with the same kind of bindings was the last one announced.
  void Applied(std::int64_t champion, bool ownFile);

 private:
  const datadragon::ChampionMap& championMap;
  std::optional<ChampSelectMemory::Announced>& announced;
};

}  // namespace varlo::background
