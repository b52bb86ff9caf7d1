#include "ui/ui.hpp"

#include <optional>
#include <string>

#include "platform/console.hpp"
#include "platform/text.hpp"

namespace varlo::ui {
namespace {

// The name to save under, and the notice to give first when the word names no champion.
struct SaveName {
  std::string name;
  std::optional<std::string> notice;
};

// A line names "default", or a champion by any spelling that folds to its name or ID, or else, when
// it holds one word, that word itself. The file name of a champion is its listed `Name`, which is
// what the watcher looks for.
Result<SaveName> resolve(const ConsoleWord& line, const ChampionNames& champions) {
  const std::string lower = platform::toLowerSimple(*line.word);
  if (lower == "default") return SaveName{lower, std::nullopt};
  if (const auto* champion = champions.Find(*line.word)) {
    return SaveName{platform::toLowerSimple(champion->Name), std::nullopt};
  }
  if (line.severalWords) {
    return Error("expected newline: a line must hold one word or a champion's name");
  }
  // Built whole, not filled in: the word may hold "%s" itself.
  return SaveName{lower, "No champion is named \"" + *line.word +
                             "\"; the bindings were saved under \"" + lower + "\"."};
}

}  // namespace

UI::UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
       settingsdb::SettingsDB& settingsDB, Console& console)
    : lolClient(lolClient), champions(championMap), settingsDB(settingsDB), console(console) {}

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
    auto save = resolve(*line, champions);
    if (!save) return save.error();

    auto bindings = lolClient.GetKeyBindings();
    if (!bindings) return bindings.error();
    if (auto saved = settingsDB.PutKeyBindings(save->name, *bindings); !saved) return saved;
    if (save->notice) platform::printLine(*save->notice);
    platform::printLine("Key bindings saved");
  }
}

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, Console& console) {
  return UI(lolClient, championMap, settingsDB, console);
}

}  // namespace varlo::ui
