#include <pthread.h>
#include <signal.h>

#include "stop_signals.hpp"

namespace varlo::sim {

std::function<void()> takeStopRequests() {
  // Blocked here, the signals are taken by sigwait; every thread started from here on keeps them
  // blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  return [stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
  };
}

}  // namespace varlo::sim
