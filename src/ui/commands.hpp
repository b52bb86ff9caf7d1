#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/command_line.hpp"
#include "ui/typed_names.hpp"
#include "ui/undo_history.hpp"

namespace varlo::ui {

// The console's "/" commands: they show what is saved, remove it, take the console's changes back
// and open the data folder. None ends the console loop: each tells the player what it did, or why
// it did nothing. Removals go into `history`, as saves do.
class Commands {
 public:
  Commands(const datadragon::ChampionMap& championMap, settingsdb::SettingsDB& settingsDB,
           TypedNames& names, UndoHistory& history)
      : championMap(championMap), settingsDB(settingsDB), names(names), history(history) {}

  // Carries out `command`, or tells the player why a line that was one cannot be carried out.
  void Run(const Result<Command>& command);

 private:
  void list();
  void show(std::string_view typed);
  void remove(std::string_view typed);
  void undo();
  void openFolder();
  // The line for one settings file in /list: its ability keys, or why they cannot be shown.
  std::string describeSaved(const std::string& name);
  // What /show and /remove tell of `typed`, a word that names no champion and under which nothing
  // is saved: the word as typed, and the name it is perhaps a slip for.
  std::string noSuchName(std::string_view typed) const;

  const datadragon::ChampionMap& championMap;
  settingsdb::SettingsDB& settingsDB;
  TypedNames& names;
  UndoHistory& history;
};

}  // namespace varlo::ui
