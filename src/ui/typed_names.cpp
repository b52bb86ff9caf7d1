#include "ui/typed_names.hpp"

#include "common/utf8.hpp"
#include "platform/text.hpp"
#include "plog/plog.hpp"

namespace varlo::ui {
namespace {

// The name, its file and how the player is told it.
Named named(std::string name, std::string shown,
            const datadragon::models::Champion* champion = nullptr) {
  auto fileName = settingsdb::championToFileName(name);
  return {std::move(name), std::move(shown), champion,
          fileName ? std::optional<std::string>(std::move(*fileName)) : std::nullopt};
}

Named word(std::string lower) {
  std::string shown = "\"";
  shown.append(shortened(lower)).append("\"");
  return named(std::move(lower), std::move(shown));
}

}  // namespace

std::string shortened(std::string_view text) {
  constexpr std::size_t kShownCharacters = 40;
  const char* p = text.data();
  const char* end = p + text.size();
  for (std::size_t count = 0; p < end; ++count) {
    if (count == kShownCharacters) return std::string(text.data(), p).append("\u2026");
    const std::size_t length = utf8::validLength(p, end);
    p += length == 0 ? 1 : length;
  }
  return std::string(text);
}

std::string cannotBeSaved(const Named& named) {
  return "No key bindings can be saved under " + named.shown +
         (settingsdb::fileNameTooLong(named.name) ? ": it is too long for a file name."
                                                  : ": it cannot be a file name.");
}

TypedNames::TypedNames(const lolclient::LoLClient& lolClient,
                       const datadragon::ChampionMap& championMap,
                       settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Clock now)
    : lolClient(lolClient),
      championMap(championMap),
      settingsDB(settingsDB),
      champions(championMap),
      memory(memory),
      now(std::move(now)) {}

const datadragon::models::Champion* TypedNames::findLocalized(std::string_view typed) {
  // A client still loading its game data may fail or give an empty list: neither is kept.
  if (!localized && memory.NamesDue(now(), kLocalizedNamesRetryWait)) {
    auto summary = lolClient.GetChampionSummary();
    std::optional<LocalizedNames> names;
    if (summary) names.emplace(*summary, championMap);
    if (names && !names->empty()) {
      localized = std::move(names);
      memory.ForgetNamesFailure();
    } else {
      // Timed from the failure, not the request: a request that timed out took long itself.
      memory.NamesFailed(now());
      plog::ErrorfWithBackup(
          "Champion names in the client's language unavailable\n",
          "localized champion names not read: %s",
          summary ? "the list names no champion of the champion table" : summary.error().text());
    }
  }
  return localized ? localized->Find(typed) : nullptr;
}

Named TypedNames::ForSave(std::string_view typed) {
  const std::string lower = platform::toLowerSimple(typed);
  // "default" in any case, full-width letters too.
  if (platform::toLowerSimple(platform::normalizeNfkc(typed)) == "default") {
    return named("default", "default");
  }
  const auto* champion = champions.Find(typed);
  if (!champion) champion = findLocalized(typed);
  if (champion) return named(platform::toLowerSimple(champion->Name), champion->Name, champion);
  return word(lower);
}

Named TypedNames::ForFile(std::string_view typed) {
  Named found = ForSave(typed);
  Named typedWord = word(platform::toLowerSimple(typed));
  if (found.champion && typedWord.name != found.name && typedWord.fileName) {
    // Only a file known to be there is the word's: a read that failed tells nothing of it.
    auto bytes = settingsDB.ReadFile(typedWord.name);
    if (bytes && *bytes) return typedWord;
  }
  return found;
}

std::optional<std::string_view> TypedNames::Suggest(std::string_view typed) const {
  return champions.Suggest(typed);
}

std::string TypedNames::DidYouMean(std::string_view typed) const {
  const auto meant = Suggest(typed);
  return meant ? "Did you mean " + std::string(*meant) + "?" : std::string();
}

}  // namespace varlo::ui
