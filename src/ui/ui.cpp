#include "ui/ui.hpp"

#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/text.hpp"
#include "plog/plog.hpp"

namespace varlo::ui {

// The name to save under, and the lines to write before "Key bindings saved" when the word names
// no champion.
struct UI::SaveName {
  Named named;
  std::vector<std::string> notices;
};

UI::UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
       settingsdb::SettingsDB& settingsDB, UndoHistory& history, Console& console, Clock now)
    : lolClient(lolClient),
      championMap(championMap),
      champions(championMap),
      settingsDB(settingsDB),
      history(history),
      console(console),
      now(std::move(now)) {}

const datadragon::models::Champion* UI::findLocalized(std::string_view typed) {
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

// A name is "default" (in any case, full-width letters too), or a champion by any spelling that
// folds to its English name, its ID or its name in the client's language, or else the word itself.
// The file name of a champion is its listed `Name`, which is what the watcher looks for.
UI::Named UI::lookUp(std::string_view typed) {
  const std::string lower = platform::toLowerSimple(typed);
  if (platform::toLowerSimple(platform::normalizeNfkc(typed)) == "default") {
    return {"default", "default"};
  }
  const auto* champion = champions.Find(typed);
  if (!champion) champion = findLocalized(typed);
  if (champion) return {platform::toLowerSimple(champion->Name), champion->Name, champion};
  return {lower, "\"" + lower + "\""};
}

// A line names "default" or a champion (see lookUp), or else, when it holds one word, that word
// itself.
Result<UI::SaveName> UI::resolve(const ConsoleWord& line) {
  Named named = lookUp(*line.word);
  if (named.champion || named.name == "default") return SaveName{std::move(named), {}};
  if (line.severalWords) {
    return Error("expected newline: a line must hold one word or a champion's name");
  }
  // Built whole, not filled in: the word may hold "%s" itself.
  SaveName save{named,
                {"No champion is named \"" + *line.word + "\"; the bindings were saved under \"" +
                 named.name + "\"."}};
  if (const auto* meant = champions.Suggest(*line.word)) {
    save.notices.push_back("Did you mean " + meant->Name +
                           "? Type it to save the bindings for that champion.");
  }
  return save;
}

Status UI::Loop(const platform::StopSignal& quit) {
  platform::printLine(
      fill("Varlo is running. Enter a champion name to save current keybindings for that champion. "
           "Enter \"%s\" to save settings for all other champions.",
           "default"));
  for (;;) {
    if (quit.raised()) return {};
    auto line = console.ReadWord(quit);
    if (!line) return line.error();
    if (!line->word) return {};  // the stop signal ended the wait for a line
    if (auto command = parseCommand(*line->word)) {
      runCommand(*command);
      continue;
    }
    auto save = resolve(*line);
    if (!save) return save.error();

    auto bindings = lolClient.GetKeyBindings();
    if (!bindings) return bindings.error();
    auto replaced = settingsDB.ReplaceKeyBindings(save->named.name, *bindings);
    if (!replaced) return replaced.error();
    history.Record({save->named.name, save->named.shown, std::move(replaced->before),
                    std::move(replaced->after)});
    for (const auto& notice : save->notices) platform::printLine(notice);
    platform::printLine("Key bindings saved");
  }
}

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, UndoHistory& history, Console& console, Clock now) {
  return UI(lolClient, championMap, settingsDB, history, console, std::move(now));
}

}  // namespace varlo::ui
