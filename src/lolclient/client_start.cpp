#include "lolclient/client_start.hpp"

namespace varlo::lolclient {

Result<game::Game> GetGameSessionOnceStarted(const LoLClient& client, const RetryWait& wait) {
  auto session = client.GetGameSession();
  for (auto waited = std::chrono::seconds(0);
       !session && session.error().kind() == ErrorKind::connectionRefused &&
       waited < kStartRetryLimit;
       waited += kStartRetryInterval) {
    if (!wait(kStartRetryInterval)) break;
    session = client.GetGameSession();
  }
  return session;
}

}  // namespace varlo::lolclient
