#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datadragon/datadragon.hpp"

namespace varlo::ui {

// A name as the player's line and the champion table are compared: in normalization form KC,
// lower-cased by the simple case mapping, then without blanks and without ASCII punctuation, so
// that "Lee Sin", "leesin", "LEE   SIN" and the full-width "ＬＥＥ ＳＩＮ" fold alike, and so do
// "Kai'Sa" and "kaisa", or "Dr. Mundo" and "drmundo".
std::string foldName(std::string_view text);

// The champions of a turn's table by every name the player may type for one: its `Name` and its
// `ID`, folded. It holds pointers into the table, which outlives it.
class ChampionNames {
 public:
  explicit ChampionNames(const datadragon::ChampionMap& champions);

  // The champion that `typed` names, or nullptr: for a text that folds to nothing, for one that
  // names no champion, and for one that folds like the names of two different champions.
  const datadragon::models::Champion* Find(std::string_view typed) const;

  // The champion that `typed` was perhaps meant for: of those whose folded `Name` is within two
  // edits of the folded text (which must be at least three characters long), the one nearest to
  // it; nullptr when there is none, or two are equally near.
  const datadragon::models::Champion* Suggest(std::string_view typed) const;

 private:
  struct FoldedName {
    std::u32string characters;
    const datadragon::models::Champion* champion;
  };
  std::vector<FoldedName> names_;
  // nullptr where two different champions share the folded name.
  std::unordered_map<std::string, const datadragon::models::Champion*> byFoldedName_;
};

}  // namespace varlo::ui
