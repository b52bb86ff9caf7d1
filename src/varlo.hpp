#pragma once

#include "background/background.hpp"
#include "datadragon/static_data.hpp"
#include "ui/console.hpp"
#include "ui/ui.hpp"

namespace varlo {

// Runs a turn's two workers: the watcher on a thread of its own, the console loop on this one.
// When either ends, the other is asked to stop, except that a console whose last read met the
// end of its input, or could not read it, leaves the watcher running, since nothing more can be
// typed. Gives true when the watcher ended with a failure; the window's title then says at once
// that Varlo waits for the client. A line typed after the turn's greeting is never taken for the
// rest of one cut short before.
bool runWorkers(background::Background& watcher, ui::UI& console, ui::Console& input);

// The turn's champion table: the one `staticData` keeps, refreshed through `dataDragon` and
// `cache` (none: no list is saved). While nothing is kept (the first turn), a failure goes on with
// the saved list, logged, or without one ends the program with code 101 (the newest version) or
// 102 (the champion list); later, it is logged and the turn goes on with the kept table.
const datadragon::ChampionMap& championMapForTurn(datadragon::StaticData& staticData,
                                                  const datadragon::DataDragonClient& dataDragon,
                                                  const datadragon::ChampionCache* cache = nullptr);

// The program entry: the session cycle, turn after turn, until a fatal exit.
[[noreturn]] void run();

}  // namespace varlo
