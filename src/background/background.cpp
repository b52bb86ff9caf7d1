#include "background/background.hpp"

#include <string>

#include "game/game.hpp"
#include "platform/console.hpp"
#include "plog/plog.hpp"

namespace varlo::background {

using namespace std::chrono_literals;

void waitOrStop(std::chrono::seconds duration, const platform::StopSignal& quit) {
  (void)quit.waitFor(duration);
}

Background::Background(const lolclient::LoLClient& lolClient,
                       const datadragon::ChampionMap& championMap,
                       settingsdb::SettingsDB& settingsDB, Waiter wait)
    : lolClient(lolClient),
      championMap(championMap),
      settingsDB(settingsDB),
      wait(std::move(wait)),
      announcer(championMap) {}

Status Background::Loop(const platform::StopSignal& quit) {
  for (;;) {
    if (quit.raised()) return {};
    auto session = lolClient.GetGameSession();
    if (!session) return session.error();
    if (game::GetPhase(*session) == game::Phase_CHAMP_SELECT) {
      if (auto step = ChampSelect(); !step) return step;
      wait(1s, quit);
    } else {
      announcer.Forget();
      wait(10s, quit);
    }
  }
}

Status Background::ChampSelect() {
  auto champion = lolClient.GetLockedChampion();
  if (!champion) return champion.error();
  if (*champion == 0) return {};

  std::optional<keybindings::KeyBindings> bindings;
  // A number missing from the table has no name to look up: its default bindings apply.
  if (auto found = championMap.find(std::to_string(*champion)); found != championMap.end()) {
    auto own = settingsDB.GetKeyBindings(found->second.Name);
    if (!own) return own.error();
    bindings = std::move(*own);
  }
  const bool ownFile = bindings.has_value();
  if (!bindings) {
    auto defaults = settingsDB.GetDefaultKeyBindings();
    if (!defaults) return defaults.error();
    bindings = std::move(*defaults);
  }
  if (!bindings) {
    auto current = NoDefaultKeybindings();
    if (!current) return current.error();
    platform::printLine("No default key bindings found. Setting current key bindings as default.");
    bindings = std::move(*current);
  }
  if (auto patched = lolClient.PatchKeyBindings(*bindings); !patched) {
    plog::ErrorfWithBackup("unable to set keybindings", "unable to set keybindings: %s",
                           patched.error().text());
  } else {
    announcer.Applied(*champion, ownFile);
  }
  return {};
}

Result<keybindings::KeyBindings> Background::NoDefaultKeybindings() {
  auto current = lolClient.GetKeyBindings();
  if (!current) return current.error();
  if (auto saved = settingsDB.PutDefaultKeyBindings(*current); !saved) return saved.error();
  return current;
}

Background NewBackground(const lolclient::LoLClient& lolClient,
                         const datadragon::ChampionMap& championMap,
                         settingsdb::SettingsDB& settingsDB, Waiter wait) {
  return Background(lolClient, championMap, settingsDB, std::move(wait));
}

}  // namespace varlo::background
