#include "ui/ui.hpp"

#include "platform/console.hpp"
#include "platform/text.hpp"

namespace varlo::ui {

UI::UI(const lolclient::LoLClient& lolClient, settingsdb::SettingsDB& settingsDB, Console& console)
    : lolClient(lolClient), settingsDB(settingsDB), console(console) {}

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

    auto bindings = lolClient.GetKeyBindings();
    if (!bindings) return bindings.error();
    auto name = platform::toLowerSimple(*line->word);
    if (auto saved = settingsDB.PutKeyBindings(name, *bindings); !saved) return saved;
    platform::printLine("Key bindings saved");
  }
}

UI NewUI(const lolclient::LoLClient& lolClient, settingsdb::SettingsDB& settingsDB,
         Console& console) {
  return UI(lolClient, settingsDB, console);
}

}  // namespace varlo::ui
