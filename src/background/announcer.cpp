#include "background/announcer.hpp"

#include <string>

#include "platform/console.hpp"
#include "status/title.hpp"

namespace varlo::background {

void Announcer::Applied(std::int64_t champion, bool ownFile) {
  if (memory.Announced(champion, ownFile)) return;
  const auto found = championMap.find(std::to_string(champion));
  // A number that the champion list does not hold has no file of its own: the default applies.
  const std::string name =
      found != championMap.end() ? found->second.Name : "champion " + std::to_string(champion);
  std::string title;
  if (ownFile) {
    platform::printLine("Key bindings for " + name + " applied");
    title = name + " keys applied";
  } else {
    platform::printLine("Default key bindings applied to " + name);
    title = "default keys applied to " + name;
  }
  status::Show(title);
  memory.Announce(champion, ownFile, std::move(title));
}

}  // namespace varlo::background
