#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"
#include "lolclient/lolclient.hpp"
#include "platform/signals.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/champion_names.hpp"
#include "ui/command_line.hpp"
#include "ui/console.hpp"
#include "ui/localized_names.hpp"
#include "ui/undo_history.hpp"

namespace varlo::ui {

// The console loop's clock: it times how long the client is left alone after it failed to give
// its names. Tests inject one that stands still until they move it.
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// After the client failed to give its names, it is asked again no sooner than this.
inline constexpr std::chrono::seconds kLocalizedNamesRetryWait{10};

// The console command loop: each line names a champion, or "default", under which the client's
// current bindings are saved, or is a "/" command that shows, removes or takes back what is
// saved. Saves and removals are recorded in `history`, which outlives the turn.
class UI {
 public:
  UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
     settingsdb::SettingsDB& settingsDB, UndoHistory& history, Console& console,
     Clock now = std::chrono::steady_clock::now);

  // Runs until the stop signal is raised (no error) or the first failure, which it gives.
  Status Loop(const platform::StopSignal& quit);

 private:
  // A name as the store takes it, and as the player is told it: a champion's listed `Name`,
  // "default", or a word in double quotes.
  struct Named {
    std::string name;
    std::string shown;
    const datadragon::models::Champion* champion = nullptr;
  };
  // What `typed` names, found as a save finds it: "default", a champion by any spelling that
  // folds to its English name, its ID or its name in the client's language, or else the word.
  Named lookUp(std::string_view typed);
  // The settings file that `typed` names for /show and /remove: as lookUp finds it, except that a
  // file saved under the word itself while the word named no champion (by a Varlo that did not
  // yet know the spelling, or while the client's names were not to be had) is the word's: /list
  // shows it among the words and tells the player to remove it by the word.
  Named lookUpFile(std::string_view typed);
  // What a line is saved under, and what the player is told first.
  struct SaveName;
  Result<SaveName> resolve(const ConsoleWord& line);

  // The commands (ui_commands.cpp, ui_saved_keys.cpp). None ends the loop: each tells the
  // player what it did, or why it did nothing.
  void runCommand(const Result<Command>& command);
  void list();
  void show(std::string_view typed);
  void remove(std::string_view typed);
  void undo();
  void openFolder();
  // The line for one settings file in /list: its ability keys, or why they cannot be shown.
  std::string describeSaved(const std::string& name);
  // The champion that `typed` names in the client's language. The client is asked for its names
  // only for lines that the English names do not find, and only until it has given them whole
  // (a list that names a champion of the table): after a failure, which is logged, it is asked
  // again at such a line once kLocalizedNamesRetryWait has gone by.
  const datadragon::models::Champion* findLocalized(std::string_view typed);

  const lolclient::LoLClient& lolClient;
  const datadragon::ChampionMap& championMap;
  ChampionNames champions;
  std::optional<LocalizedNames> localized;
  std::optional<std::chrono::steady_clock::time_point> localizedFailedAt;
  settingsdb::SettingsDB& settingsDB;
  UndoHistory& history;
  Console& console;
  Clock now;
};

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, UndoHistory& history,
         Console& console = Console::Standard(), Clock now = std::chrono::steady_clock::now);

}  // namespace varlo::ui
