#pragma once

#include <cstddef>
#include <cstdint>

namespace varlo::json {

// Check the reader's promises on arbitrary bytes, aborting when one is broken. Meant to be called
// by a fuzzing driver.

// What a stream read accepts validates, and whatever reads writes back to text that reads
// again as the same value; a reply that reads as an integer is a number.
void fuzzStream(const std::uint8_t* data, std::size_t size);

// What a strict read accepts validates, implies a stream read of the same value, and writes
// back to text that reads again as the same value.
void fuzzStrict(const std::uint8_t* data, std::size_t size);

// Both of the above.
void fuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace varlo::json
