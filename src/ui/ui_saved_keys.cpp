// The console's commands that show what is saved.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/console.hpp"
#include "platform/text.hpp"
#include "ui/key_tables.hpp"
#include "ui/ui.hpp"

namespace varlo::ui {
namespace {

// Printed by `list` only when the store names no files at all; a file that exists but is empty
// still gets its own line.
constexpr char kNothingSaved[] =
    "No key bindings saved yet. Enter a champion name to save the client's current keys for it.";

// How a settings file's bytes read, for the commands that show them.
struct SavedBindings {
  std::optional<keybindings::KeyBindings> bindings;  // none: no file, or an empty one
  std::optional<std::string> problem;                // why the file cannot be shown
};

// Gives one of three outcomes, never both fields at once: a problem (read error or malformed
// content), bindings, or neither when the file is missing or empty.
SavedBindings readSaved(settingsdb::SettingsDB& store, const std::string& name) {
  auto bytes = store.ReadFile(name);
  if (!bytes) return {std::nullopt, bytes.error().text()};
  // Tested before parsing, so that an empty file counts as nothing saved and not as damaged.
  if (!*bytes || (*bytes)->empty()) return {};
  auto read = keybindings::ReadKeyBindings(**bytes, json::ReadMode::Strict);
  if (!read) {
    auto fileName = settingsdb::championToFileName(name);
    return {std::nullopt, "the file " + (fileName ? *fileName : name) + " is damaged"};
  }
  return {std::move(*read), std::nullopt};
}

// The separator goes in front of a word only once some text is there: {"foo", "bar"} gives "foo,
// bar", and no words give "".
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : ", ") + word;
  return text;
}

}  // namespace

// The part of a `list` line after the name. The problem is checked first because it too leaves
// `bindings` unset, and would otherwise be told as an empty file.
std::string UI::describeSaved(const std::string& name) {
  auto saved = readSaved(settingsDB, name);
  if (saved.problem) return "cannot be read (" + *saved.problem + ")";
  if (!saved.bindings) return "nothing saved (the file is empty)";
  auto keys = abilityKeys(*saved.bindings);
  return keys ? *keys : "cannot be shown (" + keys.error().text() + ")";
}

// Prints champions as it meets them, but holds back "default" and the unknown words, so that these
// follow in that order wherever they stood among the sorted names.
void UI::list() {
  auto names = settingsDB.SavedNames();
  if (!names) {
    return platform::printLine("The saved key bindings could not be listed: " +
                               names.error().text());
  }
  if (names->empty()) return platform::printLine(kNothingSaved);

  // Leads from a stored name back to the champion, whose `Name` has the capitals to print. The
  // pointers borrow from `championMap`, which outlives this call.
  std::unordered_map<std::string, const datadragon::models::Champion*> byFileName;
  for (const auto& [key, champion] : championMap) {
    byFileName.emplace(platform::toLowerSimple(champion.Name), &champion);
  }
  // The names come sorted, and a champion's is its Name lower-cased: the champions stay in order.
  std::vector<std::string> words;
  bool defaultSaved = false;
  for (const auto& name : *names) {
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

// Reads the file once, then either explains why there is nothing to show or prints the tables. An
// absent file and an empty one are treated alike here.
void UI::show(std::string_view typed) {
  const Named named = lookUpFile(typed);
  // A word that cannot be a file name is never looked up in the store: the blank result sends it
  // to the nothing-saved answers below.
  auto saved = settingsdb::championToFileName(named.name) ? readSaved(settingsDB, named.name)
                                                          : SavedBindings{};
  if (saved.problem) {
    return platform::printLine("The key bindings saved for " + named.shown +
                               " cannot be read: " + *saved.problem + ".");
  }
  if (!saved.bindings) {
    // Only a champion falls back on the default keys, so the default file is read just for this
    // answer, to learn whether it is readable.
    if (named.champion) {
      // Champion select applies nothing where the default file cannot be read either.
      if (auto defaults = readSaved(settingsDB, "default"); defaults.problem) {
        return platform::printLine("Nothing is saved for " + named.shown +
                                   ", and the default keys cannot be read (" + *defaults.problem +
                                   "): champion select applies nothing to " + named.shown + ".");
      }
      return platform::printLine("Nothing is saved for " + named.shown +
                                 "; champion select applies the default keys to " + named.shown +
                                 ".");
    }
    if (named.name == "default") return platform::printLine("Nothing is saved for default.");
    return platform::printLine("No champion is named " + named.shown +
                               ", and nothing is saved under that word.");
  }
  // Both tables are built before the heading is printed, so a failure in either gives one message
  // and no half-shown list.
  auto table = bindingTable(saved.bindings->GameEvents);
  // The keys with which a player who moves with WASD casts, where any were saved.
  auto wasd = saved.bindings->WASD.any()
                  ? bindingTable(saved.bindings->WASD)
                  : Result<std::vector<std::string>>(std::vector<std::string>{});
  // Here at least one table failed: when the first is good the error is the WASD one's, and when
  // both failed the first one's is told.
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
