#pragma once

#include <optional>

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"
#include "lolclient/lolclient.hpp"
#include "platform/signals.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/champion_names.hpp"
#include "ui/console.hpp"
#include "ui/localized_names.hpp"

namespace varlo::ui {

// The console command loop: each line names a champion, or "default", under which the client's
// current bindings are saved.
class UI {
 public:
  UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
     settingsdb::SettingsDB& settingsDB, Console& console);

  // Runs until the stop signal is raised (no error) or the first failure, which it gives.
  Status Loop(const platform::StopSignal& quit);

 private:
  // What a line is saved under, and what the player is told first.
  struct SaveName;
  Result<SaveName> resolve(const ConsoleWord& line);
  // The champion that `typed` names in the client's language. The client is asked for its names
  // the first time only: a turn makes one request at most, and only for lines that the English
  // names do not find.
  const datadragon::models::Champion* findLocalized(std::string_view typed);

  const lolclient::LoLClient& lolClient;
  const datadragon::ChampionMap& championMap;
  ChampionNames champions;
  bool localizedAsked = false;
  std::optional<LocalizedNames> localized;
  settingsdb::SettingsDB& settingsDB;
  Console& console;
};

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, Console& console = Console::Standard());

}  // namespace varlo::ui
