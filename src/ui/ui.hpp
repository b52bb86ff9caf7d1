#pragma once

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"
#include "lolclient/lolclient.hpp"
#include "platform/signals.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/champion_names.hpp"
#include "ui/console.hpp"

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
  const lolclient::LoLClient& lolClient;
  ChampionNames champions;
  settingsdb::SettingsDB& settingsDB;
  Console& console;
};

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, Console& console = Console::Standard());

}  // namespace varlo::ui
