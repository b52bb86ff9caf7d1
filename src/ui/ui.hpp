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
#include "ui/console.hpp"
#include "ui/localized_names.hpp"

namespace varlo::ui {

// The console loop's clock: it times how long the client is left alone after it failed to give
// its names. Tests inject one that stands still until they move it.
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// After the client failed to give its names, it is asked again no sooner than this.
inline constexpr std::chrono::seconds kLocalizedNamesRetryWait{10};

// The console command loop: each line names a champion, or "default", under which the client's
// current bindings are saved.
class UI {
 public:
  UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
     settingsdb::SettingsDB& settingsDB, Console& console,
     Clock now = std::chrono::steady_clock::now);

  // Runs until the stop signal is raised (no error) or the first failure, which it gives.
  Status Loop(const platform::StopSignal& quit);

 private:
  // What a line is saved under, and what the player is told first.
  struct SaveName;
  Result<SaveName> resolve(const ConsoleWord& line);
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
  Console& console;
  Clock now;
};

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, Console& console = Console::Standard(),
         Clock now = std::chrono::steady_clock::now);

}  // namespace varlo::ui
