/*
 * Turns command-line arguments into a map of options, and runs a program's serve function with a
 * wait for stop signals, mapping a normal return to status 0 and an exception to 2.
 */
#include "program.hpp"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <iostream>
#include <stdexcept>

namespace varlo::sim {

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.starts_with("--")) throw std::invalid_argument("unexpected argument " + arg);
    auto equals = arg.find('=');
    // Splits at the first '=', so "--script=a=b" stores "a=b" under "script"; a repeated name
    // keeps its last value.
    options[arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2)] =
        equals == std::string::npos ? "" : arg.substr(equals + 1);
  }
  return options;
}

int runUntilStopped(const char* name, const char* usage,
                    const std::function<void(const std::function<void()>& waitForStop)>& serve) {
  try {
    // The signals are taken by sigwait below; every thread started from here on keeps them
    // blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // The callback refers to a local signal set, so it must not be called after serve returns.
    serve([&stopSignals] {
      int received = 0;
      sigwait(&stopSignals, &received);
    });
    return 0;
  } catch (const std::exception& error) {
    std::cerr << name << ": " << error.what() << "\n" << usage;
    return 2;
  }
}

}  // namespace varlo::sim
