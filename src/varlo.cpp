#include "varlo.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "datadragon/datadragon.hpp"
#include "discovery/discovery.hpp"
#include "lolclient/lolclient.hpp"
#include "settingsdb/settingsdb.hpp"
#include "ui/between_turns.hpp"

#include "platform/console.hpp"
#include "platform/signals.hpp"
#include "plog/plog.hpp"
#include "status/title.hpp"

namespace varlo {
namespace {

constexpr std::string_view kClientClosed = "The League of Legends client has closed.";
constexpr std::string_view kClientNotAnswering =
    "The League of Legends client does not answer; nothing was saved. Type the line again once "
    "Varlo shows its greeting.";
constexpr std::string_view kCannotList =
    "Varlo cannot look for the League of Legends client: the list of running programs could not be "
    "read. Start Varlo again; if this goes on, restart the computer.";
constexpr std::string_view kNeedsInternet =
    "Varlo could not get the list of champions and has none saved: it needs the internet once to "
    "fetch it. Check your internet connection, then start Varlo again.";
constexpr std::string_view kNoDataFolder =
    "Varlo cannot make or open the folder where it keeps your keys, VarloData in your Documents "
    "folder. Check that you may write there and that no file is named VarloData, then start Varlo "
    "again.";

// Every fatal exit first tells the player, in words, what failed and what to do.
[[noreturn]] void fatal(std::string_view code, std::string_view advice, std::string_view message,
                        const std::string& cause) {
  platform::printLine(advice);
  plog::FatalfWithCode(code, message, cause);
}

// While no turn runs, the console answers each line at once with `answer`.
platform::Sleeper answeringWith(std::function<std::string()> answer) {
  return [answer = std::move(answer)](std::chrono::seconds duration) {
    ui::AnswerLinesWhileWaiting(ui::Console::Standard(), duration, platform::sleepFor, answer);
  };
}

}  // namespace

bool runWorkers(background::Background& watcher, ui::UI& console, ui::Console& input) {
  platform::StopSignal quit;
  platform::Handoff<bool> done;
  bool watcherFailed = false;  // written before `done` is given, read after it is taken

  std::thread watcherThread([&] {
    if (auto ended = watcher.Loop(quit); !ended) {
      plog::ErrorfWithBackup("Background process quit\n", "watcher ended: %s",
                             ended.error().text());
      status::Show(status::kWaitingForClient);
      watcherFailed = true;
    }
    quit.raise();
    done.give(true);
  });

  input.TurnBegins();
  if (auto ended = console.Loop(quit); !ended) {
    plog::ErrorfWithBackup("Error with user interface\n", "console loop ended: %s",
                           ended.error().text());
  }
  // Decided by the read that ended the loop: a bad line typed after an earlier end of input in a
  // terminal ends the turn as usual.
  if (!input.Ended()) quit.raise();
  (void)done.take();
  watcherThread.join();
  return watcherFailed;
}

const datadragon::ChampionMap& championMapForTurn(datadragon::StaticData& staticData,
                                                  const datadragon::DataDragonClient& dataDragon,
                                                  const datadragon::ChampionCache* cache) {
  auto failure = staticData.Refresh(dataDragon, cache);
  if (!failure) return staticData.Table();
  const auto& cause = failure->error.text();
  if (!staticData.HasTable()) {
    if (failure->step == datadragon::StaticData::Step::version)
      fatal("101", kNeedsInternet, "unable to get the newest version: %s", cause);
    fatal("102", kNeedsInternet, "unable to get the champion table: %s", cause);
  }
  const auto* line = failure->savedListTaken
                         ? "Static data unavailable; using the saved champion list of version %s\n"
                         : "Static data unavailable; keeping the champion list of version %s\n";
  plog::ErrorfWithBackup(fill(line, staticData.TableVersion()), "static data not refreshed: %s",
                         cause);
  return staticData.Table();
}

void run() {
  const opsys::OpSys opSys = opsys::Current();
  datadragon::StaticData staticData;  // outlives the turns, which borrow its table
  // Built before the first turn changes the working directory, so that a relative home folder
  // gives the same data folder in every turn.
  const auto dataFolder = settingsdb::DataFolderPath(opSys);
  // Without a data folder there is nothing to keep the champion list in; the store's opening
  // then ends the program.
  std::optional<datadragon::ChampionCache> cache;
  if (dataFolder) cache.emplace(datadragon::cacheFolderIn(*dataFolder));
  // Kept across turns, so that a turn ending within a champion select does not undo the player's
  // changes in the client.
  background::ChampSelectMemory memory;
  // The console's changes, which /undo takes back in any later turn, and when the client last
  // failed to give its champion names, which another client's turns forget.
  ui::SessionMemory consoleMemory;
  auto madeDefault = std::make_shared<settingsdb::MadeDefault>();
  discovery::ClientNotice notice;
  const auto waitForClient = answeringWith([&notice] { return std::string(notice.Text()); });
  const auto waitForAnswers = answeringWith([] { return std::string(kClientNotAnswering); });
  for (;;) {
    auto client = discovery::waitForPortAndToken(opSys, notice, waitForClient);
    if (!client) fatal("001", kCannotList, "unable to find the client: %s", client.error().text());
    if (memory.ClientFound(client->port, client->authToken)) consoleMemory.ForgetNamesFailure();

    auto lolClient =
        lolclient::NewLoLClient(client->authToken, "https://127.0.0.1:%s/", client->port);

    // Named: GCC takes the table that a call with a temporary argument gives for one that may
    // dangle (-Wdangling-reference).
    const auto dataDragon = datadragon::NewDataDragonClient();
    const auto& championMap = championMapForTurn(staticData, dataDragon, cache ? &*cache : nullptr);

    auto settingsDB = settingsdb::NewSettingsDB(opSys, dataFolder, madeDefault);
    if (!settingsDB) {
      fatal("103", kNoDataFolder, "unable to open the settings store: %s",
            settingsDB.error().text());
    }

    auto watcher = background::NewBackground(*lolClient, championMap, **settingsDB, memory);
    auto console = ui::NewUI(*lolClient, championMap, **settingsDB, consoleMemory);
    status::Show(memory.Title());
    // A client whose process is listed but whose API does not answer is retried calmly; one that
    // has closed is told of at once, and looked for at once.
    if (runWorkers(watcher, console, ui::Console::Standard())) {
      if (discovery::clientListed(opSys)) {
        waitForAnswers(discovery::kInterval);
      } else {
        platform::printLine(kClientClosed);
      }
    }
  }
}

}  // namespace varlo
