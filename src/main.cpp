/*
 * Opens missing standard streams first, so that they exist when `run` starts.
 */
#include "platform/standard_streams.hpp"
#include "varlo.hpp"

int main() {
  varlo::platform::openMissingStandardStreams();
  varlo::run();
}
