/*
 * Reads the champion fixtures as text and makes the English list by replacing two exact name
 * entries, without parsing the JSON.
 */
#include "support/champion_lists.hpp"

#include <stdexcept>

#include "support/scratch.hpp"

namespace varlo::testing {
namespace {

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  // Looks again from at + 1, so a second match throws like a missing one: a changed fixture fails
  // loudly instead of giving a half-changed list.
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    throw std::runtime_error("the shared champion list does not hold " + from + " once");
  }
  text.replace(at, from.size(), to);
}

}  // namespace

std::string englishChampionList() {
  std::string list = readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json");
  replaceOnce(list, R"("name": "Bardo")", R"("name": "Bard")");
  replaceOnce(list, R"("name": "Nunu e Willump")", R"("name": "Nunu & Willump")");
  return list;
}

std::string koreanChampionSummary() {
  return readFile(VARLO_FIXTURES_DIR "/champion-summary-ko_KR.json");
}

}  // namespace varlo::testing
