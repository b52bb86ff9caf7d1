#include "background/champ_select_memory.hpp"

#include "status/title.hpp"

namespace varlo::background {

void ChampSelectMemory::ClientFound(std::string_view port, std::string_view token) {
  if (client && client->first == port && client->second == token) return;
  Forget();
  client.emplace(port, token);
}

void ChampSelectMemory::Forget() {
  accepted.reset();
  announced.reset();
  logged.clear();
  championSummary.reset();
}

std::string ChampSelectMemory::Title() const {
  return announced ? announced->title : std::string(status::kReady);
}

}  // namespace varlo::background
