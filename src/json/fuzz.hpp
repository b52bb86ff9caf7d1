#pragma once

#include <cstddef>
#include <cstdint>

namespace varlo::json {

// Reads the bytes in every mode and checks the reader's promises, aborting when one is broken:
// a strict read implies a stream read of the same value, and whatever reads writes back to text
// that reads again as the same value. Meant to be called by a fuzzing driver.
void fuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace varlo::json
