#pragma once

#include <string>

namespace varlo::testing {

// The shared champion list (champion-15.12.1-pt_BR.json) as the English one of the same release:
// only two of its names are Brazilian Portuguese ("Bardo", "Nunu e Willump"), and they are put
// back in English ("Bard", "Nunu & Willump"), so that the Brazilian names are the client's own.
std::string englishChampionList();

// The client's champion summary of the small Korean fixture.
std::string koreanChampionSummary();

}  // namespace varlo::testing
