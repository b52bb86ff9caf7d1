#pragma once

#include <chrono>
#include <functional>

#include "common/result.hpp"
#include "game/game.hpp"
#include "lolclient/lolclient.hpp"

namespace varlo::lolclient {

// The client's process, and so its port, is listed a few seconds before its API accepts
// connections (users report up to four seconds and more): the first request of a turn is tried
// again this often, for at most this long, while the connection is refused, or closed or reset
// before any reply.
inline constexpr std::chrono::seconds kStartRetryInterval{1};
inline constexpr std::chrono::seconds kStartRetryLimit{30};

// Waits the time it is given between two tries; gives false when no more tries are wanted.
using RetryWait = std::function<bool(std::chrono::seconds)>;
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The game session of a client that may still be starting: while the connection is refused, or
// closed or reset before any reply, the request is sent again after each wait of
// kStartRetryInterval, until kStartRetryLimit has gone by since the first try (by `now`: on Windows
// a refused connection itself takes a second or two) or `wait` gives false; then that last failure
// is given. Any other outcome is given at once, so a client that answers gets exactly one request.
Result<game::Game> GetGameSessionOnceStarted(const LoLClient& client, const RetryWait& wait,
                                             const Clock& now = std::chrono::steady_clock::now);

}  // namespace varlo::lolclient
