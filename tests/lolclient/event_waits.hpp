#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "lolclient/event_socket.hpp"
#include "platform/signals.hpp"

namespace varlo::testing {

// The events of the socket's waits until `count` have come, or a wait ends otherwise (10 s with
// none, the socket closed, or `stop` raised).
inline std::vector<lolclient::ClientEvent> eventsUntil(lolclient::EventSocket& socket,
                                                       std::size_t count,
                                                       const platform::StopSignal& stop) {
  using namespace std::chrono_literals;
  std::vector<lolclient::ClientEvent> all;
  while (all.size() < count) {
    auto wait = socket.Wait(10s, stop);
    if (wait.outcome != lolclient::EventWait::Outcome::events) break;
    all.insert(all.end(), wait.events.begin(), wait.events.end());
  }
  return all;
}

}  // namespace varlo::testing
