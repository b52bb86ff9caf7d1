#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "datadragon/datadragon.hpp"

namespace varlo::background {

// Tells the player what the watcher applies, once for each change within a champion select: the
// champion's own bindings or the default ones, and for which champion. The window's title says it
// too, until champion select ends.
class Announcer {
 public:
  explicit Announcer(const datadragon::ChampionMap& championMap) : championMap(championMap) {}

  // After the client has accepted a patch: one line on standard output and the window's title,
  // unless the same champion with the same kind of bindings was the last one announced.
  void Applied(std::int64_t champion, bool ownFile);
  // Champion select is over: the title is back to ready, and the next one is announced afresh.
  void Forget();

 private:
  const datadragon::ChampionMap& championMap;
  std::optional<std::pair<std::int64_t, bool>> announced;
};

}  // namespace varlo::background
