#include "background/announcer.hpp"

#include <string>

#include "platform/console.hpp"
#include "status/title.hpp"

namespace varlo::background {

std::string Announcer::nameOf(std::int64_t champion) const {
  const auto found = championMap.find(std::to_string(champion));
  // A number that the champion list does not hold has no file of its own: the default applies.
  return found != championMap.end() ? found->second.Name : "champion " + std::to_string(champion);
}

void Announcer::Applied(std::int64_t champion, bool ownFile) {
  if (memory.Announced(champion, ownFile)) return;
  const std::string name = nameOf(champion);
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

void Announcer::Refused(std::int64_t champion, bool ownFile) {
  std::string title = "keys could not be applied to " + nameOf(champion);
  status::Show(title);
  memory.Refuse(champion, ownFile, std::move(title));
}

}  // namespace varlo::background
