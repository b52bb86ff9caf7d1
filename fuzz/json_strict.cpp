// The reader of settings files: exactly one JSON value.
#include "json/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varlo::json::fuzzStrict(data, size);
  return 0;
}
