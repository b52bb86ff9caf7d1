#pragma once

#include <string>

namespace varlo::sim {

// Where the numbers of a game mode's champions begin in the client's champion summary.
inline constexpr long long kModeNumbers = 60000;

// The client's champion summary (lol-game-data/assets/v1/champion-summary.json) made from `list`:
// a summary as the client serves it (a JSON array) is taken as it is; a static-data champion list
// (an object with "data", such as champion.json of any language) gives one entry per champion,
// its number from "key" and its name from "name", after the client's "None" entry (-1); then, as
// since patch 16.15, the entries of a game mode that numbers its champions from kModeNumbers on,
// under the same names: Ahri as 60103 (alias "Jade_Ahri") and Wukong as 60062 ("Jade_Wukong").
// Throws std::invalid_argument for anything else.
std::string championSummaryFrom(const std::string& list);

}  // namespace varlo::sim
