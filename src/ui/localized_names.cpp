/*
 * Indexes the table's champions by folded client-language name once, in the constructor, so that a
 * lookup only folds the typed text and searches.
 */
#include "ui/localized_names.hpp"

#include "ui/champion_names.hpp"

namespace varlo::ui {

LocalizedNames::LocalizedNames(const std::vector<lolclient::LocalizedChampion>& localized,
                               const datadragon::ChampionMap& champions) {
  for (const auto& entry : localized) {
    if (entry.id == -1) continue;  // the client's "None"
    const auto champion = champions.find(std::to_string(entry.id));
    if (champion == champions.end()) continue;
    std::string folded = foldName(entry.name);
    if (folded.empty()) continue;
    auto [at, added] = byFoldedName_.emplace(std::move(folded), &champion->second);
    // A clashing name keeps its entry as nullptr, so a third champion cannot claim it; the same
    // champion listed twice keeps its pointer.
    if (!added && at->second != &champion->second) at->second = nullptr;
  }
}

const datadragon::models::Champion* LocalizedNames::Find(std::string_view typed) const {
  auto found = byFoldedName_.find(foldName(typed));
  return found == byFoldedName_.end() ? nullptr : found->second;
}

}  // namespace varlo::ui
