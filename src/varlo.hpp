#pragma once

#include <string>
#include <string_view>

#include "background/background.hpp"
#include "client_lockfile.hpp"
#include "common/result.hpp"
#include "datadragon/static_data.hpp"
#include "opsys/opsys.hpp"
#include "platform/signals.hpp"
#include "ui/console.hpp"
#include "ui/ui.hpp"

namespace varlo {

// The game client's local API port and access token, as found in its command line.
struct ClientInfo {
  std::string port;
  std::string authToken;
};

// Waits, trying every 15 seconds, until the client's port or token is known; a failed attempt
// ends the wait with its error.
Result<ClientInfo> waitForPortAndToken(const opsys::OpSys& opSys,
                                       const platform::Sleeper& sleep = platform::sleepFor);

// One attempt: lists the client's process and reads both options from the listing. On Windows,
// a listing without them sends the attempt on to the client's lockfile, found through `system`.
Result<ClientInfo> getClientInfo(const opsys::OpSys& opSys,
                                 const ClientSystem& system = systemClientSystem());

// Lists the client with wmic; where wmic cannot be run or fails, reads the command lines of the
// running LeagueClientUx.exe processes from the system instead.
Result<std::string> getProcessesWindows();
Result<std::string> getProcessesMac();
Result<std::string> getProcessesLinux();

// The text that follows the first `option` in `listing` while characters satisfy `allowed`; empty
// when the option is absent or followed at once by another character. `found` tells them apart.
std::string_view findOptionValue(std::string_view listing, std::string_view option,
                                 bool (*allowed)(char), bool* found);

// What a listing says: whether the port option is there at all, and the port and token, both
// empty unless both options are there.
struct ListingSearch {
  bool portFound = false;
  ClientInfo info;
};
ListingSearch searchListing(std::string_view listing);

// wmic's output as UTF-8. wmic may write UTF-16 (with or without a byte-order mark); any other
// output is returned unchanged.
std::string listingAsUtf8(std::string_view output);

// Set once "Please open the League of Legends client" has been written; cleared when an attempt
// finds the client again, or finds it running but unreadable. Main thread only.
extern bool clientErrorDisplayed;
// The same for the message that the client runs but neither its command line nor a lockfile
// gives its port and token.
extern bool clientUnreadableDisplayed;

// Runs a turn's two workers: the watcher on a thread of its own, the console loop on this one.
// When either ends, the other is asked to stop, except that a console whose last read met the
// end of its input, or could not read it, leaves the watcher running, since nothing more can be
// typed. Gives true when the watcher ended with a failure; the window's title then says at once
// that Varlo waits for the client.
bool runWorkers(background::Background& watcher, ui::UI& console, const ui::Console& input);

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
