#include "ui/ui.hpp"

#include "platform/console.hpp"

namespace varlo::ui {
namespace {

// The line after the first greeting of a run: the banner tells how to save, this how to see the
// rest.
constexpr char kHelpHint[] =
    "Enter /help to see the commands that list, show, remove and take back what is saved.";

}  // namespace

UI::UI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
       settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Console& console, Clock now)
    : lolClient(lolClient),
      settingsDB(settingsDB),
      memory(memory),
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
    // Built whole, not filled in: the words may hold "%s" themselves.
    std::string told = "No champion is named \"" + shortened(typed) + "\"; nothing was saved.";
    if (const auto meant = names.DidYouMean(typed); !meant.empty()) told += " " + meant;
    platform::printLine(told);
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
  if (const auto meant = names.Suggest(typed)) {
    save.notices.push_back("Did you mean " + std::string(*meant) +
                           (*meant == "default"
                                ? "? Type it to save the default bindings."
                                : "? Type it to save the bindings for that champion."));
  }
  return save;
}

Status UI::Loop(const platform::StopSignal& quit) {
  platform::printLine(
      fill("Varlo is running. Enter a champion name to save current keybindings for that champion. "
           "Enter \"%s\" to save settings for all other champions.",
           "default"));
  if (memory.FirstGreeting()) platform::printLine(kHelpHint);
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
    if (auto answer = answerToCommandWord(typed)) {
      platform::printLine(*answer);
      continue;
    }
    auto save = resolve(typed, line->severalWords);
    if (!save) return save.error();

    auto bindings = lolClient.GetKeyBindings();
    if (!bindings) {
      platform::printLine(
          "Nothing was saved: the League of Legends client did not give its keys (" +
          bindings.error().text() + "). Type the line again once Varlo shows its greeting.");
      return bindings.error();
    }
    auto replaced = settingsDB.ReplaceKeyBindings(save->named.name, *bindings);
    if (!replaced) {
      platform::printLine("Nothing was saved: the key bindings for " + save->named.shown +
                          " could not be written (" + replaced.error().text() + ").");
      return replaced.error();
    }
    history.Record({save->named.name, save->named.shown, std::move(replaced->before),
                    std::move(replaced->after), save->named.champion != nullptr});
    for (const auto& notice : save->notices) platform::printLine(notice);
    platform::printLine("Key bindings saved");
  }
}

UI NewUI(const lolclient::LoLClient& lolClient, const datadragon::ChampionMap& championMap,
         settingsdb::SettingsDB& settingsDB, SessionMemory& memory, Console& console, Clock now) {
  return UI(lolClient, championMap, settingsDB, memory, console, std::move(now));
}

}  // namespace varlo::ui
