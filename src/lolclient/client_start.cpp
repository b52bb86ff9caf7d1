/*
 * Repeats the session request until the client accepts connections or the retry time runs out.
 */
#include "lolclient/client_start.hpp"

namespace varlo::lolclient {

Result<game::Game> GetGameSessionOnceStarted(const LoLClient& client, const RetryWait& wait,
                                             const Clock& now) {
  const auto deadline = now() + kStartRetryLimit;
  auto session = client.GetGameSession();
  // The deadline is checked before the wait, so a try may start late: checked at 29.5 seconds, the
  // next one starts at about 30.5.
  while (!session && session.error().kind() == ErrorKind::connectionRefused && now() < deadline &&
         wait(kStartRetryInterval)) {
    session = client.GetGameSession();
  }
  return session;
}

}  // namespace varlo::lolclient
