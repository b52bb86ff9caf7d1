#include "background/announcer.hpp"

#include <string>

#include "platform/console.hpp"

namespace varlo::background {

void Announcer::Applied(std::int64_t champion, bool ownFile) {
  const std::pair<std::int64_t, bool> now{champion, ownFile};
  if (announced == now) return;
  announced = now;
  const auto found = championMap.find(std::to_string(champion));
  if (found == championMap.end()) {
    platform::printLine("Default key bindings applied to champion " + std::to_string(champion));
  } else if (ownFile) {
    platform::printLine("Key bindings for " + found->second.Name + " applied");
  } else {
    platform::printLine("Default key bindings applied to " + found->second.Name);
  }
}

}  // namespace varlo::background
