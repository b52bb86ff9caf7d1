/*
 * Keeps the state as optionals and a set, so forgetting is a plain reset. Forget leaves the
 * client's identity alone; ClientFound replaces it when the port or the token differs. Accepted
 * bindings are compared as text together with the champion, so the same text for another champion
 * still counts as new.
 */
#include "background/champ_select_memory.hpp"

#include "status/title.hpp"

namespace varlo::background {

bool ChampSelectMemory::ClientFound(std::string_view port, std::string_view token) {
  if (client_ && client_->first == port && client_->second == token) return false;
  Forget();
  client_.emplace(port, token);
  return true;
}

void ChampSelectMemory::Forget() {
  accepted_.reset();
  announced_.reset();
  logged_.clear();
  championSummary_.reset();
}

bool ChampSelectMemory::Accepted(std::int64_t champion, std::string_view plain) const {
  return accepted_ && accepted_->champion == champion && accepted_->plain == plain;
}

void ChampSelectMemory::Accept(std::int64_t champion, std::string plain) {
  accepted_ = AcceptedBindings{champion, std::move(plain)};
}

bool ChampSelectMemory::Announced(std::int64_t champion, bool ownFile) const {
  return announced_ && !announced_->refused && announced_->champion == champion &&
         announced_->ownFile == ownFile;
}

void ChampSelectMemory::Announce(std::int64_t champion, bool ownFile, std::string title) {
  // The refused flag keeps its default of false here, so an announcement after a refusal clears it
  // and Announced can answer true again.
  announced_ = Announcement{champion, ownFile, std::move(title)};
}

void ChampSelectMemory::Refuse(std::int64_t champion, bool ownFile, std::string title) {
  announced_ = Announcement{champion, ownFile, std::move(title), true};
}

std::string ChampSelectMemory::Title() const {
  return announced_ ? announced_->title : std::string(status::kReady);
}

bool ChampSelectMemory::MarkLogged(const std::string& line) {
  return logged_.insert(line).second;
}

}  // namespace varlo::background
