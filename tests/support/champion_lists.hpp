#pragma once

#include <string>

namespace varlo::testing {

// The shared champion list (champion-15.12.1-pt_BR.json) as the English one of the same release:
// only two of its names are Brazilian Portuguese ("Bardo", "Nunu e Willump"), and they are put
// back in English ("Bard", "Nunu & Willump"), so that the Brazilian names are the client's own.
std::string englishChampionList();

// The client's champion summary of the small Korean fixture.
std::string koreanChampionSummary();

// Where the client serves its champion summary, the names in its own language.
inline constexpr char kChampionSummaryPath[] = "/lol-game-data/assets/v1/champion-summary.json";
// What the console loop logs when the client cannot give them.
inline constexpr char kNoLocalNames[] = "Champion names in the client's language unavailable";

}  // namespace varlo::testing
