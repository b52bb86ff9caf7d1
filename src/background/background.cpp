#include "background/background.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "lolclient/client_start.hpp"
#include "platform/console.hpp"
#include "plog/plog.hpp"
#include "status/title.hpp"

namespace varlo::background {

using namespace std::chrono_literals;

std::chrono::seconds WaitAfter(std::int64_t phase) {
  switch (phase) {
    case game::Phase_MATCHMAKING:
    case game::Phase_READY_CHECK:
    case game::Phase_CHAMP_SELECT:
      return 1s;
    default:
      return 10s;
  }
}

namespace {

// The number of the table's champion whose entry in the client's champion list bears the name
// of the entry numbered `number`, when exactly one does, else 0; entries whose number the table
// does not know (-1 "None", a game mode's own numbers) name none.
std::int64_t championNamedAlike(std::int64_t number,
                                const std::vector<lolclient::LocalizedChampion>& summary,
                                const datadragon::ChampionMap& championMap) {
  const auto entry = std::find_if(summary.begin(), summary.end(),
                                  [&](const auto& champion) { return champion.id == number; });
  if (entry == summary.end()) return 0;
  std::int64_t alike = 0;
  for (const auto& other : summary) {
    if (other.name != entry->name || other.id == alike) continue;
    if (!championMap.contains(std::to_string(other.id))) continue;
    if (alike != 0) return 0;
    alike = other.id;
  }
  return alike;
}

}  // namespace

Background::Background(const lolclient::LoLClient& lolClient,
                       const datadragon::ChampionMap& championMap,
                       settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory, Pacing pacing)
    : lolClient(lolClient),
      championMap(championMap),
      settingsDB(settingsDB),
      memory(memory),
      pacing(std::move(pacing)),
      announcer(championMap, memory) {}

Status Background::Loop(const platform::StopSignal& quit) {
  // The turn's first request may find the client still starting: it waits for it, in the
  // watcher's own waits.
  auto startWait = [&](std::chrono::seconds duration) {
    pacing.wait(duration, quit);
    return !quit.raised();
  };
  // The turn's event socket, opened before the first request, so that no change after that
  // request goes unheard.
  Pacer pacer(pacing);
  for (bool first = true;; first = false) {
    if (quit.raised()) return {};
    if (first) pacer.Open();
    auto session = first ? lolclient::GetGameSessionOnceStarted(lolClient, startWait)
                         : lolClient.GetGameSession();
    if (!session) return session.error();
    const auto phase = game::GetPhase(*session);
    if (phase == game::Phase_CHAMP_SELECT) {
      if (auto step = ChampSelect(); !step) return step;
    } else {
      forgetChampSelect();
    }
    pacer.Wait(WaitAfter(phase), phase == game::Phase_CHAMP_SELECT, quit);
  }
}

Status Background::ChampSelect() {
  auto champion = lolClient.GetLockedChampion();
  if (!champion) return champion.error();
  if (*champion == 0) *champion = skippedSelectChampion();
  if (*champion == 0) return {};
  // From here on the champion goes by its number in the champion table.
  *champion = tableNumber(*champion);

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

std::int64_t Background::skippedSelectChampion() const {
  // A session that cannot be had makes a pass with nothing locked in: the next pass asks again.
  auto session = lolClient.GetChampSelectSession();
  return session ? session->SkippedSelectChampion() : 0;
}

std::int64_t Background::tableNumber(std::int64_t number) {
  if (championMap.contains(std::to_string(number))) return number;
  if (!memory.ChampionSummary()) {
    // Asked once per champion select: a list that cannot be had leaves the number unknown.
    auto summary = lolClient.GetChampionSummary();
    memory.KeepChampionSummary(summary ? std::move(*summary) : ChampSelectMemory::Summary{});
  }
  const std::int64_t alike = championNamedAlike(number, *memory.ChampionSummary(), championMap);
  return alike != 0 ? alike : number;
}

Result<Background::Saved> Background::savedBindings(std::int64_t champion) {
  // A number missing from the table has no name to look up: its default bindings apply.
  if (auto found = championMap.find(std::to_string(champion)); found != championMap.end()) {
    auto fileName = settingsdb::championToFileName(found->second.Name);
    if (!fileName) return fileName.error();
    auto own = settingsDB.GetKeyBindings(found->second.Name);
    // An own file that is absent falls through to the default silently; one that cannot be read
    // does so with a log line.
    if (own && *own) return Saved{std::move(*own), false, true};
    if (!own) {
      logOnce("Settings file \"" + *fileName +
              "\" could not be read; applying the default key bindings");
    }
  }
  auto defaults = settingsDB.GetDefaultKeyBindings();
  // Success may still carry no bindings, which tells ChampSelect to create the default; the
  // unreadable case below must stay distinct, or an existing default could be overwritten.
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
                         settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory) {
  return NewBackground(lolClient, championMap, settingsDB, memory,
                       Pacing{waitOrStop, EventSocketOf(lolClient)});
}

Background NewBackground(const lolclient::LoLClient& lolClient,
                         const datadragon::ChampionMap& championMap,
                         settingsdb::SettingsDB& settingsDB, ChampSelectMemory& memory,
                         Pacing pacing) {
  return Background(lolClient, championMap, settingsDB, memory, std::move(pacing));
}

}  // namespace varlo::background
