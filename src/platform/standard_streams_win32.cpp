#include "platform/standard_streams.hpp"

namespace varlo::platform {

// A Windows process started without a standard handle has nothing in its place for a later file
// or socket to take: the handle stays invalid, and the console layer reads it as no input.
void openMissingStandardStreams() {}

}  // namespace varlo::platform
