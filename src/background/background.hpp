#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "background/announcer.hpp"
#include "background/champ_select_memory.hpp"
#include "background/pacing.hpp"
#include "common/result.hpp"
#include "datadragon/datadragon.hpp"
#include "keybindings/keybindings.hpp"
#include "lolclient/lolclient.hpp"
#include "platform/signals.hpp"
#include "settingsdb/settingsdb.hpp"

namespace varlo::background {

// How long the watcher waits after a pass that found the game-flow phase `phase` while it asks
// the client, without an event socket: a second while a match is being found, at its ready check
// and through champion select, which in Swiftplay and Quickplay lasts only a second or two; 10
// seconds in any other phase.
std::chrono::seconds WaitAfter(std::int64_t phase);

// The champion-select watcher: while the player is in champion select it looks once a second at
// the locked-in champion's saved bindings, or else the default ones, and sends them to the client
// whenever they differ from what the client last accepted in this champion select; it tells the
// player which of them it applied whenever that changes. Between passes it follows the client's
// events, or asks (see Pacer). What it keeps of the champion select is in `memory`, lent by the
// session cycle, which keeps it across turns.
class Background {
 public:
  Background(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
             settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory, Pacing pacing);

  // Polls the game session until the stop signal is raised or a failure occurs; only a failure
  // gives an error. A game in progress is polled like any other phase, so every champion select
  // of the session gets its bindings.
  Status Loop(const platform::StopSignal& quit);
  // One champion-select step.
  Status ChampSelect();
  // Saves the client's current bindings as the default ones and gives them; none when default
  // bindings were saved since the step found none, which then apply from the next step.
  Result<std::optional<keybindings::KeyBindings>> NoDefaultKeybindings();

 private:
  // What the store gives a champion-select step: the champion's own bindings, else the default
  // ones, else none. A champion's file that cannot be read counts as missing; a default file that
  // cannot be read leaves nothing to apply, and must not be replaced.
  struct Saved {
    std::optional<keybindings::KeyBindings> bindings;
    bool unreadableDefault = false;
    bool own = false;  // the champion's own file, not the default one
  };
  Result<Saved> savedBindings(std::int64_t champion);
  // The player's champion in a champion select that the client skips (Swiftplay, Quickplay), as
  // its champion-select session holds it; 0 for any other, and when the session cannot be had.
  std::int64_t skippedSelectChampion() const;
  // The number in the champion table of the champion numbered `number`: itself where the table
  // knows it; for a number it does not know (a game mode's own, from 60000 on), the champion whose
  // entry in the client's champion list bears the same name, when exactly one does, else the
  // number unchanged. The list is asked for once per champion select.
  std::int64_t tableNumber(std::int64_t number);
  // Logs `line` unless it was logged already in this champion select.
  void logOnce(const std::string& line);
  // Champion select is over: the next one starts afresh.
  void forgetChampSelect();

  const lolclient::LoLClient& lolClient;
  const datadragon::ChampionMap& championMap;
  settingsdb::SettingsDB& settingsDB;
  // The bindings that the client last accepted in this champion select are not sent again, so
  // that a key the player changes in the client stays there until they save it or the next
  // champion select begins.
  ChampSelectMemory& memory;
  Pacing pacing;
  Announcer announcer;
};

// A watcher that follows the events of `lolClient`'s event socket, and asks while it has none.
Background NewBackground(const lolclient::LoLClient& lolClient,
                         const datadragon::ChampionMap& championMap,
                         settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory);
Background NewBackground(const lolclient::LoLClient& lolClient,
                         const datadragon::ChampionMap& championMap,
                         settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory,
                         Pacing pacing);

}  // namespace varlo::background
