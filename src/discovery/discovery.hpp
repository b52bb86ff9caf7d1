#pragma once

// Finding the game client at the start of each turn: its port and access token, from the process
// listing or, on Windows, from the client's lockfile; and telling the player, once, while it
// cannot be found.

#include <chrono>
#include <string_view>

#include "common/result.hpp"
#include "discovery/credentials.hpp"
#include "discovery/lockfile.hpp"
#include "opsys/opsys.hpp"
#include "platform/signals.hpp"

namespace varlo::discovery {

// The time between two attempts, and before a new turn after a client that stopped answering.
inline constexpr std::chrono::seconds kInterval{15};

// Waits, trying every 15 seconds, until the client's port or token is known; a failed attempt
// ends the wait with its error. Meanwhile the window's title tells that Varlo waits for the
// client, or, while the message that the client cannot be read stands, that.
Result<ClientInfo> waitForPortAndToken(const opsys::OpSys& opSys,
                                       const platform::Sleeper& sleep = platform::sleepFor,
                                       const ClientSystem& system = systemClientSystem());

// One attempt: lists the client's process and reads both options from the listing. On Windows,
// a listing without them sends the attempt on to the client's lockfile, found through `system`.
Result<ClientInfo> getClientInfo(const opsys::OpSys& opSys,
                                 const ClientSystem& system = systemClientSystem());

// Whether the client's process runs, whether or not it can be read: the listing shows its port
// option, or, on Windows, a LeagueClientUx.exe process runs. A listing that fails counts as one
// that shows the client, since it tells nothing.
bool clientListed(const opsys::OpSys& opSys, const ClientSystem& system = systemClientSystem());

// What the wait last told the player about the client: that it is not open, or that it runs but
// cannot be read. Main thread only.
std::string_view waitingMessage();

// Set once "Please open the League of Legends client" has been written; cleared when an attempt
// finds the client again, or finds it running but unreadable. Main thread only.
extern bool clientErrorDisplayed;
// The same for the message that the client runs but neither its command line nor a lockfile
// gives its port and token.
extern bool clientUnreadableDisplayed;

}  // namespace varlo::discovery
