// The reader of network replies: only the first JSON value counts.
#include "json/fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  varlo::json::fuzzStream(data, size);
  return 0;
}
