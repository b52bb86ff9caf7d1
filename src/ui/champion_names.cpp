#include "ui/champion_names.hpp"

#include "common/utf8.hpp"
#include "platform/text.hpp"
#include "ui/console.hpp"

namespace varlo::ui {
namespace {

bool isAsciiPunctuation(char32_t c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

}  // namespace

std::string foldName(std::string_view text) {
  const std::string lower = platform::toLowerSimple(text);
  std::string folded;
  folded.reserve(lower.size());
  const char* p = lower.data();
  const char* end = p + lower.size();
  while (p < end) {
    // Lower-casing leaves only valid UTF-8; a byte that is not is kept as it is, all the same.
    std::size_t length = utf8::validLength(p, end);
    const char32_t c = length == 0 ? utf8::kReplacement : utf8::decodeValid(p, length);
    if (length == 0) length = 1;
    if (!isBlank(c) && !isAsciiPunctuation(c)) folded.append(p, length);
    p += length;
  }
  return folded;
}

ChampionNames::ChampionNames(const datadragon::ChampionMap& champions) {
  for (const auto& [key, champion] : champions) {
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

}  // namespace varlo::ui
