#include "ui/champion_names.hpp"

#include <algorithm>

#include "common/utf8.hpp"
#include "platform/text.hpp"
#include "ui/console.hpp"
#include "ui/spelling.hpp"

namespace varlo::ui {
namespace {

bool isAsciiPunctuation(char32_t c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// The typographic apostrophes and single quotes that keyboards and phones type for "'" (the
// full-width one becomes "'" in normalization form KC).
bool isApostrophe(char32_t c) {
  return c == 0x2018 || c == 0x2019 || c == 0x02BC;
}

// What a suggestion offers besides the champions: the name of the default bindings.
constexpr std::string_view kDefaultName = "default";

}  // namespace

std::string foldName(std::string_view text) {
  // Normalized first, so that full-width letters and decomposed characters fold like the rest.
  const std::string lower = platform::toLowerSimple(platform::normalizeNfkc(text));
  std::string folded;
  folded.reserve(lower.size());
  const char* p = lower.data();
  const char* end = p + lower.size();
  while (p < end) {
    // Lower-casing leaves only valid UTF-8; a byte that is not is kept as it is, all the same.
    std::size_t length = utf8::validLength(p, end);
    const char32_t c = length == 0 ? utf8::kReplacement : utf8::decodeValid(p, length);
    if (length == 0) length = 1;
    if (!isBlank(c) && !isAsciiPunctuation(c) && !isApostrophe(c)) folded.append(p, length);
    p += length;
  }
  return folded;
}

ChampionNames::ChampionNames(const datadragon::ChampionMap& champions) {
  names_.push_back({characters(kDefaultName), kDefaultName});
  for (const auto& [key, champion] : champions) {
    if (auto folded = characters(foldName(champion.Name)); !folded.empty()) {
      names_.push_back({std::move(folded), champion.Name});
    }
    for (const std::string* name : {&champion.Name, &champion.ID}) {
      std::string folded = foldName(*name);
      if (folded.empty()) continue;
      auto [at, added] = byFoldedName_.emplace(std::move(folded), &champion);
      if (!added && at->second != &champion) at->second = nullptr;
    }
  }
}

const datadragon::models::Champion* ChampionNames::Find(std::string_view typed) const {
  auto found = byFoldedName_.find(foldName(typed));
  return found == byFoldedName_.end() ? nullptr : found->second;
}

std::optional<std::string_view> ChampionNames::Suggest(std::string_view typed) const {
  constexpr std::size_t kShortest = 3;
  constexpr std::size_t kMostEdits = 2;
  // Among the names within reach, a swap of two neighbours, the commonest slip, is nearer than
  // any other edit: "ahir" is one swap from Ahri and one replacement from Azir.
  constexpr EditCosts kNearness{2, 1};
  const std::u32string word = characters(foldName(typed));
  if (word.size() < kShortest) return std::nullopt;
  std::optional<std::string_view> nearest;
  std::size_t nearestCost = 0;
  bool tied = false;
  for (const auto& name : names_) {
    const auto longer = std::max(word.size(), name.characters.size());
    const auto shorter = std::min(word.size(), name.characters.size());
    if (longer - shorter > kMostEdits || editDistance(word, name.characters) > kMostEdits) continue;
    const std::size_t cost = editDistance(word, name.characters, kNearness);
    if (nearest && cost == nearestCost) {
      tied = tied || *nearest != name.name;
    } else if (!nearest || cost < nearestCost) {
      nearest = name.name;
      nearestCost = cost;
      tied = false;
    }
  }
  return tied ? std::nullopt : nearest;
}

}  // namespace varlo::ui
