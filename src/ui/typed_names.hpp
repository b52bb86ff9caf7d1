#pragma once

// The rule from a word that the player types to what it names: "default", a champion, or else the
// word itself, with the name that its settings file is saved under. Saves and commands alike go
// by it, so that a file saved under a name is the one that the commands show and remove.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "datadragon/datadragon.hpp"
#include "lolclient/lolclient.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/champion_names.hpp"
#include "ui/localized_names.hpp"
#include "ui/session_memory.hpp"

namespace varlo::ui {

// The console loop's clock: it times how long the client is left alone after it failed to give
// its names. Tests inject one that stands still until they move it.
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// After the client failed to give its names, it is asked again no sooner than this.
inline constexpr std::chrono::seconds kLocalizedNamesRetryWait{10};

// A name as the store takes it, and as the player is told it: a champion's listed `Name`,
// "default", or a word in double quotes, shortened (see shortened).
struct Named {
  std::string name;
  std::string shown;
  const datadragon::models::Champion* champion = nullptr;
  // The settings file that the store keeps it in; none for a word that cannot be a file name.
  std::optional<std::string> fileName;
};

// `text` as a message shows it: its first 40 characters and "…" when it is longer.
std::string shortened(std::string_view text);

// What the player is told of a word that can never be a file name (see
// settingsdb::championToFileName): that nothing can be saved under it, and why.
std::string cannotBeSaved(const Named& named);

class TypedNames {
 public:
  TypedNames(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
             settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Clock now);

  // What `typed` names, found as a save finds it: "default", a champion by any spelling that
  // folds to its English name, its ID or its name in the client's language, or else the word.
  // A champion's file is named after its listed `Name`, which is what the watcher looks for.
  // `typed` is taken as the player typed it: trimmed, unquoted (see unquoted).
  Named ForSave(std::string_view typed);
  // The settings file that `typed` names for /show and /remove: as ForSave finds it, except that
  // a file saved under the word itself while the word named no champion (by a Varlo that did not
  // yet know the spelling, or while the client's names were not to be had) is the word's: /list
  // shows it among the words and tells the player to remove it by the word.
  Named ForFile(std::string_view typed);
  // The name, a champion's English one or "default", that `typed` is perhaps a slip for (see
  // ChampionNames::Suggest).
  std::optional<std::string_view> Suggest(std::string_view typed) const;
  // "Did you mean <name>?" with that name, or "" when there is none.
  std::string DidYouMean(std::string_view typed) const;

 private:
  // The champion that `typed` names in the client's language. The client is asked for its names
  // only for words that the English names do not find, and only until it has given them whole
  // (a list that names a champion of the table): after a failure, which is logged, it is asked
  // again at such a word once kLocalizedNamesRetryWait has gone by, in this turn or a later one.
  const datadragon::models::Champion* findLocalized(std::string_view typed);

  const lolclient::LoLClient& lolClient;
  const datadragon::ChampionMap& championMap;
  settingsdb::SettingsDB& settingsDB;
  ChampionNames champions;
  std::optional<LocalizedNames> localized;
  SessionMemory& memory;
  Clock now;
};

}  // namespace varlo::ui
