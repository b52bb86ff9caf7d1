#include "background/announcer.hpp"

#include <string>

#include "platform/console.hpp"
#include "status/title.hpp"

namespace varlo::background {

void Announcer::Applied(std::int64_t champion, bool ownFile) {
  const std::pair<std::int64_t, bool> now{champion, ownFile};
  if (announced == now) return;
  announced = now;
  const auto found = championMap.find(std::to_string(champion));
  // A number that the champion list does not hold has no file of its own: the default applies.
  const std::string name =
      found != championMap.end() ? found->second.Name : "champion " + std::to_string(champion);
  if (ownFile) {
    platform::printLine("Key bindings for " + name + " applied");
    status::Show(name + " keys applied");
  } else {
    platform::printLine("Default key bindings applied to " + name);
    status::Show("default keys applied to " + name);
  }
}

void Announcer::Forget() {
  announced.reset();
  status::Show(status::kReady);
}

}  // namespace varlo::background
