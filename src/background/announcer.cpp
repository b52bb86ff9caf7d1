#include "background/announcer.hpp"

#include <string>

#include "platform/console.hpp"
#include "status/title.hpp"

namespace varlo::background {

void Announcer::Applied(std::int64_t champion, bool ownFile) {
  if (announced && announced->champion == champion && announced->ownFile == ownFile) return;
  const auto found = championMap.find(std::to_string(champion));
  // A number that the champion list does not hold has no file of its own: the default applies.
  const std::string name =
      found != championMap.end() ? found->second.Name : "champion " + std::to_string(champion);
  if (ownFile) {
    platform::printLine("Key bindings for " + name + " applied");
    announced = ChampSelectMemory::Announced{champion, ownFile, name + " keys applied"};
  } else {
    platform::printLine("Default key bindings applied to " + name);
    announced = ChampSelectMemory::Announced{champion, ownFile, "default keys applied to " + name};
  }
  status::Show(announced->title);
}

}  // namespace varlo::background
