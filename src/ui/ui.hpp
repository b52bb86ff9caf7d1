#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"
#include "lolclient/lolclient.hpp"
#include "platform/signals.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/commands.hpp"
#include "ui/console.hpp"
#include "ui/session_memory.hpp"
#include "ui/typed_names.hpp"

namespace varlo::ui {

// The console command loop: each line names a champion, or "default", under which the client's
// current bindings are saved, or is a "/" command that shows, removes or takes back what is
// saved. Saves and removals are recorded in the undo history of `memory`, which outlives the turn.
class UI {
 public:
  UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
     settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Console& console,
     Clock now = std::chrono::steady_clock::now);
  // Its commands hold its names: it stays where it was made.
  UI(const UI&) = delete;
  UI& operator=(const UI&) = delete;

  // Runs until the stop signal is raised (no error) or the first failure, which it gives.
  Status Loop(const platform::StopSignal& quit);

 private:
  // What a line is saved under, and the lines to write before "Key bindings saved" when the word
  // names no champion; an error, of which the player has been told, when nothing may be saved.
  struct SaveName {
    Named named;
    std::vector<std::string> notices;
  };
  Result<SaveName> resolve(std::string_view typed, bool severalWords);

  const lolclient::LoLClient& lolClient;
  settingsdb::SettingsDB& settingsDB;
  SessionMemory& memory;
  UndoHistory& history;
  Console& console;
  TypedNames names;
  Commands commands;
};

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, SessionMemory& memory,
         Console& console = Console::Standard(), Clock now = std::chrono::steady_clock::now);

}  // namespace varlo::ui
