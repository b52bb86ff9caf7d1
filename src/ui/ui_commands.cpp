// The console's commands that change what is saved, or open the data folder.
#include <string>

#include "platform/console.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"
#include "ui/ui.hpp"

namespace varlo::ui {

void UI::runCommand(const Result<Command>& command) {
  if (!command) return platform::printLine(command.error().text());
  switch (command->name) {
    case CommandName::Help:
      for (const auto& line : helpLines()) platform::printLine(line);
      return;
    case CommandName::List:
      return list();
    case CommandName::Show:
      return show(command->argument);
    case CommandName::Remove:
      return remove(command->argument);
    case CommandName::Undo:
      return undo();
    case CommandName::Folder:
      return openFolder();
  }
}

UI::Named UI::lookUpFile(std::string_view typed) {
  Named named = lookUp(typed);
  const std::string word = platform::toLowerSimple(typed);
  if (named.champion && word != named.name && settingsdb::championToFileName(word)) {
    auto bytes = settingsDB.ReadFile(word);
    if (!bytes || *bytes) named = {word, "\"" + word + "\""};  // there, readable or not
  }
  return named;
}

void UI::remove(std::string_view typed) {
  const Named named = lookUpFile(typed);
  if (!settingsdb::championToFileName(named.name)) {
    return platform::printLine("Nothing is saved for " + named.shown + ".");
  }
  auto removed = settingsDB.RemoveFile(named.name);
  if (!removed) {
    return platform::printLine("The key bindings saved for " + named.shown +
                               " were not removed: " + removed.error().text());
  }
  if (!*removed) return platform::printLine("Nothing is saved for " + named.shown + ".");
  history.Record({named.name, named.shown, std::move(*removed), std::nullopt});
  platform::printLine("Removed the key bindings saved for " + named.shown +
                      ". Enter /undo to bring them back.");
}

void UI::undo() {
  const Change* newest = history.Newest();
  if (!newest) return platform::printLine("Nothing to undo.");
  auto restored = settingsDB.RestoreFile(newest->name, newest->after, newest->before);
  if (!restored) {
    // Kept, so that another /undo tries again.
    return platform::printLine("Nothing was undone: the key bindings for " + newest->shown +
                               " could not be put back: " + restored.error().text());
  }
  // A file changed since can no longer be taken back to its state before this change: the step
  // is forgotten, so that the next /undo goes on with the one before it.
  platform::printLine(*restored ? "Undone: the key bindings for " + newest->shown +
                                      " are back as they were before."
                                : "Nothing was undone: the key bindings for " + newest->shown +
                                      " were changed outside Varlo since; they are left as they "
                                      "are.");
  history.DropNewest();
}

void UI::openFolder() {
  const std::string& folder = settingsDB.path();
  platform::printLine(folder);
  const auto& opSys = settingsDB.opSys();
  std::string program, argument = folder;
  if (opSys.IsWindows()) {
    program = "explorer";
    // Explorer takes only backslashes as separators.
    for (char& c : argument) c = c == '/' ? '\\' : c;
  } else if (opSys.IsMac()) {
    program = "open";  // the Finder
  } else if (platform::findInPath("xdg-open")) {
    program = "xdg-open";
  } else {
    return;  // no file manager to ask: the path is all there is
  }
  if (auto started = platform::startProgram(program, {argument}); !started) {
    platform::printLine("The folder could not be opened: " + started.error().text());
  }
}

}  // namespace varlo::ui
