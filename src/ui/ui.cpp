#include "ui/ui.hpp"

#include "platform/console.hpp"

namespace varlo::ui {

UI::UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
       settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Console& console, Clock now)
    : lolClient(lolClient),
      settingsDB(settingsDB),
      history(memory.History()),
      console(console),
      names(lolClient, championMap, settingsDB, memory, std::move(now)),
      commands(championMap, settingsDB, names, memory.History()) {}

// A line names "default" or a champion (see TypedNames::ForSave), or else, when it holds one
// word that can be a file name, that word itself.
Result<UI::SaveName> UI::resolve(std::string_view typed, bool severalWords) {
  Named named = names.ForSave(typed);
  if (named.champion || named.name == "default") return SaveName{std::move(named), {}};
  if (severalWords) {
    return Error("expected newline: a line must hold one word or a champion's name");
  }
  if (!named.fileName) {
    platform::printLine(cannotBeSaved(named));
    return Error(fill("the word cannot be a file name: %s", named.name));
  }
  // Built whole, not filled in: the word may hold "%s" itself.
  SaveName save{named,
                {"No champion is named \"" + shortened(typed) +
                 "\"; the bindings were saved under " + named.shown + "."}};
  if (const auto* meant = names.Suggest(typed)) {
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
    // Quotes around the whole line are dropped first: "default" is default.
    const std::string_view typed = unquoted(*line->word);
    if (typed.empty()) return Error("unexpected newline: a line must hold one word");
    if (auto command = parseCommand(typed)) {
      commands.Run(*command);
      continue;
    }
    auto save = resolve(typed, line->severalWords);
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
         settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Console& console, Clock now) {
  return UI(lolClient, championMap, settingsDB, memory, console, std::move(now));
}

}  // namespace varlo::ui
