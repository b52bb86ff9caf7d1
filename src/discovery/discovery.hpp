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

// What discovery has told the player of the client: to open it, while no client is found, or
// that it runs but cannot be read. Each message is written once each time the client goes
// missing, or turns unreadable, and again only after the other one or once the client has been
// found. The session cycle keeps it across its turns; main thread only.
class ClientNotice {
 public:
  enum class Said { nothing, pleaseOpen, cannotRead };

  // Writes the message for `message` unless it is the one said last.
  void Say(Said message);
  // The client was found: the next message is written whatever was said before.
  void Found() { said_ = Said::nothing; }
  Said said() const { return said_; }
  // The message said last, to answer a line typed meanwhile: that the client runs but cannot be
  // read, or else to open it.
  std::string_view Text() const;

 private:
  Said said_ = Said::nothing;
};

// Waits, trying every 15 seconds, until the client's port or token is known; a failed attempt
// ends the wait with its error. Meanwhile the window's title tells that Varlo waits for the
// client, or, while the message that the client cannot be read stands, that.
Result<ClientInfo> waitForPortAndToken(const opsys::OpSys& opSys, ClientNotice& notice,
                                       const platform::Sleeper& sleep = platform::sleepFor,
                                       const ClientSystem& system = systemClientSystem());

// One attempt: lists the client's process and reads both options from the listing. On Windows,
// a listing without them sends the attempt on to the client's lockfile, found through `system`.
Result<ClientInfo> getClientInfo(const opsys::OpSys& opSys, ClientNotice& notice,
                                 const ClientSystem& system = systemClientSystem());

// Whether the client's process runs, whether or not it can be read: the listing shows its port
// option, or, on Windows, a LeagueClientUx.exe process runs. A listing that fails counts as one
// that shows the client, since it tells nothing.
bool clientListed(const opsys::OpSys& opSys, const ClientSystem& system = systemClientSystem());

}  // namespace varlo::discovery
