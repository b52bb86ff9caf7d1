#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datadragon/datadragon.hpp"
#include "lolclient/champion_summary.hpp"

namespace varlo::ui {

// The champions of a turn's table by their names in the client's language, folded like the
// English ones (see foldName). A localized champion is tied to the table by its number, the
// table's key; the number -1 ("None") and numbers the table lacks are passed over. It holds
// pointers into the table, which outlives it.
class LocalizedNames {
 public:
  LocalizedNames(const std::vector<lolclient::LocalizedChampion>& localized,
                 const datadragon::ChampionMap& champions);

  // The champion whose localized name `typed` folds to, or nullptr: for a text that folds to
  // nothing, for one that names no champion, and for one that folds like the names of two.
  const datadragon::models::Champion* Find(std::string_view typed) const;

  // True when no name finds a champion: the list was empty or named none of the table's.
  bool empty() const { return byFoldedName_.empty(); }

 private:
  // nullptr where two different champions share the folded name.
  std::unordered_map<std::string, const datadragon::models::Champion*> byFoldedName_;
};

}  // namespace varlo::ui
