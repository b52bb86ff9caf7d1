#include "ui/commands.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/console.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"
#include "ui/key_tables.hpp"

namespace varlo::ui {
namespace {

constexpr char kNothingSaved[] =
    "No key bindings saved yet. Enter a champion name to save the client's current keys for it.";

// How a settings file's bytes read, for the commands that show them.
struct SavedBindings {
  std::optional<keybindings::KeyBindings> bindings;  // none: no file, or an empty one
  std::optional<std::string> problem;                // why the file cannot be shown
  bool empty = false;                                // the file is there, and empty
};

SavedBindings readSaved(settingsdb::SettingsDB& store, const std::string& name) {
  auto reading = store.ReadSettings(name);
  if (!reading) return {std::nullopt, reading.error().text()};
  if (reading->damaged) {
    auto fileName = settingsdb::championToFileName(name);
    return {std::nullopt, "the file " + (fileName ? *fileName : name) + " is damaged"};
  }
  return {std::move(reading->bindings), std::nullopt, reading->empty};
}

// What an empty settings file holds, in the words of every command that meets one.
std::string nothingSavedInEmptyFile(const Named& named) {
  return "Nothing is saved for " + named.shown + " (its file is empty)";
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

}  // namespace

void Commands::Run(const Result<Command>& command) {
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

void Commands::remove(std::string_view typed) {
  const Named named = names.ForFile(typed);
  if (!named.fileName) return platform::printLine(cannotBeSaved(named));
  auto removed = settingsDB.RemoveFile(named.name);
  if (!removed) {
    return platform::printLine("The key bindings saved for " + named.shown +
                               " were not removed: " + removed.error().text());
  }
  if (!*removed) {
    if (!named.champion && named.name != "default") return platform::printLine(noSuchName(typed));
    return platform::printLine("Nothing is saved for " + named.shown + ".");
  }
  const bool empty = (*removed)->empty();
  history.Record(
      {named.name, named.shown, std::move(*removed), std::nullopt, named.champion != nullptr});
  platform::printLine(empty ? nothingSavedInEmptyFile(named) + "; the empty file was removed."
                            : "Removed the key bindings saved for " + named.shown +
                                  ". Enter /undo to bring them back.");
}

std::string Commands::noSuchName(std::string_view typed) const {
  // Built whole, not filled in: the word may hold "%s" itself.
  std::string told =
      "No champion is named \"" + shortened(typed) + "\", and nothing is saved under that word.";
  if (const auto meant = names.DidYouMean(typed); !meant.empty()) told += " " + meant;
  return told;
}

void Commands::undo() {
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
  if (!*restored) {
    platform::printLine("Nothing was undone: the key bindings for " + newest->shown +
                        " were changed outside Varlo since; they are left as they are.");
  } else if (!newest->before) {
    // The save made the file: taking it back removes the file.
    platform::printLine(
        "Undone: the file saved for " + newest->shown + " was removed" +
        (newest->champion ? ", so " + newest->shown + " now gets the default keys." : "."));
  } else {
    platform::printLine("Undone: the key bindings for " + newest->shown +
                        " are back as they were before.");
  }
  history.DropNewest();
}

void Commands::openFolder() {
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

std::string Commands::describeSaved(const std::string& name) {
  auto saved = readSaved(settingsDB, name);
  if (saved.problem) return "cannot be read (" + *saved.problem + ")";
  if (!saved.bindings) return "nothing saved (the file is empty)";
  auto keys = abilityKeys(*saved.bindings);
  return keys ? *keys : "cannot be shown (" + keys.error().text() + ")";
}

void Commands::list() {
  auto saved = settingsDB.SavedNames();
  if (!saved) {
    return platform::printLine("The saved key bindings could not be listed: " +
                               saved.error().text());
  }
  if (saved->empty()) return platform::printLine(kNothingSaved);

  std::unordered_map<std::string, const datadragon::models::Champion*> byFileName;
  for (const auto& [key, champion] : championMap) {
    byFileName.emplace(platform::toLowerSimple(champion.Name), &champion);
  }
  // The names come sorted, and a champion's is its Name lower-cased: the champions stay in order.
  std::vector<std::string> words;
  bool defaultSaved = false;
  for (const auto& name : *saved) {
    if (name == "default") {
      defaultSaved = true;
    } else if (auto found = byFileName.find(name); found != byFileName.end()) {
      platform::printLine(found->second->Name + ": " + describeSaved(name));
    } else {
      words.push_back(name);
    }
  }
  if (defaultSaved) platform::printLine("default: " + describeSaved("default"));
  if (!words.empty()) {
    platform::printLine(
        "Saved under words that name no champion, so champion select never "
        "applies them (enter /remove and the word to remove one): " +
        joined(words));
  }
}

void Commands::show(std::string_view typed) {
  const Named named = names.ForFile(typed);
  if (!named.fileName) return platform::printLine(cannotBeSaved(named));
  auto saved = readSaved(settingsDB, named.name);
  if (saved.problem) {
    return platform::printLine("The key bindings saved for " + named.shown +
                               " cannot be read: " + *saved.problem + ".");
  }
  if (!saved.bindings) {
    const std::string nothing =
        saved.empty ? nothingSavedInEmptyFile(named) : "Nothing is saved for " + named.shown;
    if (named.champion) {
      // Champion select applies nothing where the default file cannot be read either.
      if (auto defaults = readSaved(settingsDB, "default"); defaults.problem) {
        return platform::printLine(nothing + ", and the default keys cannot be read (" +
                                   *defaults.problem + "): champion select applies nothing to " +
                                   named.shown + ".");
      }
      return platform::printLine(nothing + "; champion select applies the default keys to " +
                                 named.shown + ".");
    }
    if (saved.empty || named.name == "default") return platform::printLine(nothing + ".");
    return platform::printLine(noSuchName(typed));
  }
  auto table = bindingTable(saved.bindings->GameEvents);
  // The keys with which a player who moves with WASD casts, where any were saved.
  auto wasd = saved.bindings->WASD.any()
                  ? bindingTable(saved.bindings->WASD)
                  : Result<std::vector<std::string>>(std::vector<std::string>{});
  if (!table || !wasd) {
    return platform::printLine("The key bindings saved for " + named.shown +
                               " cannot be shown: " + (table ? wasd : table).error().text());
  }
  platform::printLine("Key bindings saved for " + named.shown + ":");
  for (const auto& row : *table) platform::printLine(row);
  if (wasd->empty()) return;
  platform::printLine("With WASD movement:");
  for (const auto& row : *wasd) platform::printLine(row);
}

}  // namespace varlo::ui
