#include "background/background.hpp"

#include <string>

#include "game/game.hpp"
#include "lolclient/client_start.hpp"
#include "platform/console.hpp"
#include "plog/plog.hpp"
#include "status/title.hpp"

namespace varlo::background {

using namespace std::chrono_literals;

void waitOrStop(std::chrono::seconds duration, const platform::StopSignal& quit) {
  (void)quit.waitFor(duration);
}

Background::Background(const lolclient::LoLClient& lolClient,
                       const datadragon::ChampionMap& championMap,
                       settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory, Waiter wait)
    : lolClient(lolClient),
      championMap(championMap),
      settingsDB(settingsDB),
      memory(memory),
      wait(std::move(wait)),
      announcer(championMap, memory) {}

Status Background::Loop(const platform::StopSignal& quit) {
  // The turn's first request may find the client still starting: it waits for it, in the
  // watcher's own waits.
  auto startWait = [&](std::chrono::seconds duration) {
    wait(duration, quit);
    return !quit.raised();
  };
  for (bool first = true;; first = false) {
    if (quit.raised()) return {};
    auto session = first ? lolclient::GetGameSessionOnceStarted(lolClient, startWait)
                         : lolClient.GetGameSession();
    if (!session) return session.error();
    if (game::GetPhase(*session) == game::Phase_CHAMP_SELECT) {
      if (auto step = ChampSelect(); !step) return step;
      wait(1s, quit);
    } else {
      forgetChampSelect();
      wait(10s, quit);
    }
  }
}

Status Background::ChampSelect() {
  auto champion = lolClient.GetLockedChampion();
  if (!champion) return champion.error();
  if (*champion == 0) return {};

  auto saved = savedBindings(*champion);
  if (!saved) return saved.error();
  if (saved->unreadableDefault) return {};
  std::optional<keybindings::KeyBindings> bindings = std::move(saved->bindings);
  const bool ownFile = saved->own;
  if (!bindings) {
    auto current = NoDefaultKeybindings();
    if (!current) return current.error();
    if (!*current) return {};
    platform::printLine("No default key bindings found. Setting current key bindings as default.");
    bindings = std::move(**current);
  }
  // A text that cannot be made is never remembered: the patch then reports why.
  auto plain = bindings->MarshalJSON(false);
  if (plain && memory.Accepted(*champion, *plain)) return {};
  if (auto patched = lolClient.PatchKeyBindings(*bindings); !patched) {
    plog::ErrorfWithBackup("unable to set keybindings", "unable to set keybindings: %s",
                           patched.error().text());
    announcer.Refused(*champion, ownFile);
    return {};
  }
  if (plain) memory.Accept(*champion, std::move(*plain));
  announcer.Applied(*champion, ownFile);
  return {};
}

Result<Background::Saved> Background::savedBindings(std::int64_t champion) {
  // A number missing from the table has no name to look up: its default bindings apply.
  if (auto found = championMap.find(std::to_string(champion)); found != championMap.end()) {
    auto fileName = settingsdb::championToFileName(found->second.Name);
    if (!fileName) return fileName.error();
    auto own = settingsDB.GetKeyBindings(found->second.Name);
    if (own && *own) return Saved{std::move(*own), false, true};
    if (!own) {
      logOnce("Settings file \"" + *fileName +
              "\" could not be read; applying the default key bindings");
    }
  }
  auto defaults = settingsDB.GetDefaultKeyBindings();
  if (defaults) return Saved{std::move(*defaults)};
  logOnce(R"(Settings file "default.json" could not be read; nothing applied)");
  return Saved{std::nullopt, true};
}

void Background::logOnce(const std::string& line) {
  if (memory.MarkLogged(line)) plog::Println(line);
}

void Background::forgetChampSelect() {
  memory.Forget();
  status::Show(memory.Title());
}

Result<std::optional<keybindings::KeyBindings>> Background::NoDefaultKeybindings() {
  auto current = lolClient.GetKeyBindings();
  if (!current) return current.error();
  // A save of the default bindings may land while the client is asked: it is never overwritten.
  auto made = settingsDB.CreateDefaultKeyBindings(*current);
  if (!made) return made.error();
  if (!*made) return std::optional<keybindings::KeyBindings>();
  return std::optional<keybindings::KeyBindings>(std::move(*current));
}

Background NewBackground(const lolclient::LoLClient& lolClient,
                         const datadragon::ChampionMap& championMap,
                         settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory,
                         Waiter wait) {
  return Background(lolClient, championMap, settingsDB, memory, std::move(wait));
}

}  // namespace varlo::background
