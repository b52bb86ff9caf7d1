#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace varlo::lolclient {

// One champion as the client lists it in its own language: its number (the static data's `key`)
// and its name as the player sees it.
struct LocalizedChampion {
  std::int64_t id = 0;
  std::string name;
};

// Reads the first JSON value of the client's champion summary: an array of objects, of which
// those with a whole number `id` and a text `name` are taken and every other element is passed
// over. Anything but an array fails.
Result<std::vector<LocalizedChampion>> ReadChampionSummary(std::string_view body);

}  // namespace varlo::lolclient
