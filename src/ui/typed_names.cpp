#include "ui/typed_names.hpp"

#include "platform/text.hpp"
#include "plog/plog.hpp"

namespace varlo::ui {

TypedNames::TypedNames(const lolclient::LoLClient& lolClient,
                       const datadragon::ChampionMap& championMap,
                       settingsdb::SettingsDB& settingsDB, Clock now)
    : lolClient(lolClient),
      championMap(championMap),
      settingsDB(settingsDB),
      champions(championMap),
      now(std::move(now)) {}

const datadragon::models::Champion* TypedNames::findLocalized(std::string_view typed) {
  // A client still loading its game data may fail or give an empty list: neither is kept.
  if (!localized &&
      (!localizedFailedAt || now() - *localizedFailedAt >= kLocalizedNamesRetryWait)) {
    auto summary = lolClient.GetChampionSummary();
    std::optional<LocalizedNames> names;
    if (summary) names.emplace(*summary, championMap);
    if (names && !names->empty()) {
      localized = std::move(names);
      localizedFailedAt.reset();
    } else {
      // Timed from the failure, not the request: a request that timed out took long itself.
      localizedFailedAt = now();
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
    return {"default", "default"};
  }
  const auto* champion = champions.Find(typed);
  if (!champion) champion = findLocalized(typed);
  if (champion) return {platform::toLowerSimple(champion->Name), champion->Name, champion};
  return {lower, "\"" + lower + "\""};
}

Named TypedNames::ForFile(std::string_view typed) {
  Named named = ForSave(typed);
  const std::string word = platform::toLowerSimple(typed);
  if (named.champion && word != named.name && settingsdb::championToFileName(word)) {
    auto bytes = settingsDB.ReadFile(word);
    if (!bytes || *bytes) named = {word, "\"" + word + "\""};  // there, readable or not
  }
  return named;
}

const datadragon::models::Champion* TypedNames::Suggest(std::string_view typed) const {
  return champions.Suggest(typed);
}

}  // namespace varlo::ui
