#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datadragon/datadragon.hpp"

namespace varlo::ui {

// A name as the player's line and the champion table are compared: in normalization form KC,
// lower-cased by the simple case mapping, then without blanks, ASCII punctuation and the
// typographic apostrophes (U+2018, U+2019, U+02BC), so that "Lee Sin", "leesin", "LEE   SIN" and
// the full-width "ＬＥＥ ＳＩＮ" fold alike, and so do "Kai'Sa", "Kai’Sa" and "kaisa", or
// "Dr. Mundo" and "drmundo".
std::string foldName(std::string_view text);

// The champions of a turn's table by every name the player may type for one: its `Name` and its
// `ID`, folded. It holds pointers into the table, which outlives it.
class ChampionNames {
 public:
  explicit ChampionNames(const datadragon::ChampionMap& champions);

  // The champion that `typed` names, or nullptr: for a text that folds to nothing, for one that
  // names no champion, and for one that folds like the names of two different champions.
  const datadragon::models::Champion* Find(std::string_view typed) const;

  // The name that `typed` was perhaps meant for: of the champions' `Name`s and "default", those
  // whose folded form is within two edits of the folded text (which must be at least three
  // characters long), the one nearest to it; nullopt when there is none, or two are equally near.
  std::optional<std::string_view> Suggest(std::string_view typed) const;

 private:
  struct FoldedName {
    std::u32string characters;
    std::string_view name;  // a champion's `Name`, in the table, or "default"
  };
  std::vector<FoldedName> names_;
  // nullptr where two different champions share the folded name.
  std::unordered_map<std::string, const datadragon::models::Champion*> byFoldedName_;
};

}  // namespace varlo::ui
