#pragma once

namespace varlo::platform {

// Called first thing at start-up. A standard stream that the program was started without (as
// with `varlo <&-`) is opened on the null device, so that the next file or socket the program
// opens cannot take its place and be read as console input or written to as output.
void openMissingStandardStreams();

}  // namespace varlo::platform
