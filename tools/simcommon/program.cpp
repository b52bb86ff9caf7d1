/*
 * Turns command-line arguments into a map and wraps a simulator's run, changing exceptions into a
 * message and exit status.
 */
#include "program.hpp"

#include <exception>
#include <iostream>
#include <stdexcept>

#include "stop_signals.hpp"

namespace varlo::sim {

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.starts_with("--")) throw std::invalid_argument("unexpected argument " + arg);
    auto equals = arg.find('=');
    // "--port=8080" has its first '=' at 6, giving "port" and "8080"; a repeated name keeps the
    // last value.
    options[arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2)] =
        equals == std::string::npos ? "" : arg.substr(equals + 1);
  }
  return options;
}

int runUntilStopped(const char* name, const char* usage,
                    const std::function<void(const std::function<void()>& waitForStop)>& serve) {
  try {
    // Stop requests are taken before `serve` can start threads.
    serve(takeStopRequests());
    return 0;
  } catch (const std::exception& error) {
    std::cerr << name << ": " << error.what() << "\n" << usage;
    return 2;
  }
}

}  // namespace varlo::sim
