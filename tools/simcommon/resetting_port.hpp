#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace varlo::sim {

// A port on 127.0.0.1 that accepts each connection and resets it at once, before any byte of a
// TLS handshake, as a server that is still starting may; until destroyed, which frees the port.
// Neither copied nor moved: its thread and its flag stay where they are.
class ResettingPort {
 public:
  explicit ResettingPort(int port);
  ~ResettingPort();

 private:
  std::intptr_t socket_ = -1;  // a descriptor, or a Winsock SOCKET
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace varlo::sim
