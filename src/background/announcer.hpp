#pragma once

#include <cstdint>
#include <string>

#include "background/champ_select_memory.hpp"
#include "datadragon/datadragon.hpp"

namespace varlo::background {

// Tells the player what the watcher applies, once for each change within a champion select: the
// champion's own bindings or the default ones, and for which champion. The window's title says it
// too, until champion select ends. What was told last is kept in `memory`, which outlives the
// turn.
class Announcer {
 public:
  Announcer(const datadragon::ChampionMap& championMap, ChampSelectMemory& memory)
      : championMap(championMap), memory(memory) {}

  // After the client has accepted a patch: one line on standard output and the window's title,
  // unless the same champion with the same kind of bindings was the last one announced.
  void Applied(std::int64_t champion, bool ownFile);
  // After the client has refused a patch: the window's title says that the keys could not be
  // applied to the champion, until a patch is accepted.
  void Refused(std::int64_t champion, bool ownFile);

 private:
  std::string nameOf(std::int64_t champion) const;

  const datadragon::ChampionMap& championMap;
  ChampSelectMemory& memory;
};

}  // namespace varlo::background
