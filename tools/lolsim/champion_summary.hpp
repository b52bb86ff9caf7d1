#pragma once

#include <string>

namespace varlo::sim {

// The client's champion summary (lol-game-data/assets/v1/champion-summary.json) made from `list`:
// a summary as the client serves it (a JSON array) is taken as it is; a static-data champion list
// (an object with "data", such as champion.json of any language) gives one entry per champion,
// its number from "key" and its name from "name", after the client's "None" entry (-1).
// Throws std::invalid_argument for anything else.
std::string championSummaryFrom(const std::string& list);

}  // namespace varlo::sim
