#include "varlo.hpp"

#include <chrono>
#include <optional>
#include <thread>

#include "client_credentials.hpp"
#include "client_lockfile.hpp"
#include "datadragon/datadragon.hpp"
#include "lolclient/lolclient.hpp"
#include "settingsdb/settingsdb.hpp"

#include "platform/client_processes.hpp"
#include "platform/console.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"
#include "plog/plog.hpp"
#include "status/title.hpp"

namespace varlo {

bool clientErrorDisplayed = false;
bool clientUnreadableDisplayed = false;

namespace {

constexpr std::string_view kPleaseOpen = "Please open the League of Legends client";
constexpr std::string_view kCannotRead =
    "The League of Legends client is running, but Varlo cannot read its port and token. If the "
    "client runs as administrator, start Varlo as administrator too.";

// Writes `message` unless it was the last one written about the client: once each time the
// client goes missing, or turns unreadable.
void tellOnce(std::string_view message, bool& displayed, bool& otherDisplayed) {
  if (!displayed) platform::printLine(message);
  displayed = true;
  otherDisplayed = false;
}

void clientFound() {
  clientErrorDisplayed = false;
  clientUnreadableDisplayed = false;
}

constexpr std::string_view kPortOption = "--app-port=";
constexpr std::string_view kTokenOption = "--remoting-auth-token=";
constexpr std::chrono::seconds kDiscoveryInterval{15};

Result<std::string> listProcesses(const opsys::OpSys& opSys) {
  if (opSys.IsWindows()) return getProcessesWindows();
  if (opSys.IsMac()) return getProcessesMac();
  if (opSys.IsLinux()) return getProcessesLinux();
  return Error(fill("Unrecognized GOOS: %s", opSys.name()));
}

Result<std::string> runListing(std::string_view failure, const std::string& program,
                               const std::vector<std::string>& args) {
  auto output = platform::runProgram(program, args);
  if (!output) return wrap(failure, output.error());
  return output;
}

}  // namespace

std::string_view findOptionValue(std::string_view listing, std::string_view option,
                                 bool (*allowed)(char), bool* found) {
  // Equivalent to the first match of "option[class]*": the literal's first occurrence always
  // matches, and the starred class takes as many characters as follow. A plain search keeps
  // hostile listings (huge lines, NUL bytes) from costing more than one pass.
  auto at = listing.find(option);
  *found = at != std::string_view::npos;
  if (!*found) return {};
  auto begin = at + option.size();
  auto end = begin;
  while (end < listing.size() && allowed(listing[end])) ++end;
  return listing.substr(begin, end - begin);
}

std::string listingAsUtf8(std::string_view output) {
  constexpr std::string_view kByteOrderMark = "\xFF\xFE";
  const bool marked = output.starts_with(kByteOrderMark);
  // Without a mark, UTF-16 shows itself by the NUL high bytes of the ASCII header that wmic
  // writes first; a NUL here and there in ANSI output is not enough.
  bool asciiPairs = output.size() >= 2;
  for (std::size_t i = 0; i + 1 < output.size() && i < 16; i += 2) {
    asciiPairs = asciiPairs && output[i] != '\0' && output[i + 1] == '\0';
  }
  if (!marked && !asciiPairs) return std::string(output);
  if (marked) output.remove_prefix(kByteOrderMark.size());
  std::u16string text;
  for (std::size_t i = 0; i + 1 < output.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(output[i]) |
                                  static_cast<unsigned char>(output[i + 1]) << 8);
  }
  if (output.size() % 2 != 0) text += u'\uFFFD';
  return platform::utf16ToUtf8(text);
}

Result<std::string> getProcessesWindows() {
  auto listing = platform::runProgram(
      "wmic", {"PROCESS", "WHERE", "name='LeagueClientUx.exe'", "GET", "commandline"});
  if (listing) return listingAsUtf8(*listing);
  // Newer Windows releases ship without wmic: read the client's command line directly.
  auto commandLines = platform::listCommandLines("LeagueClientUx.exe");
  if (commandLines) return commandLines;
  return Error(fill("Unable to get current windows processes: %s",
                    listing.error().text() + "; " + commandLines.error().text()));
}

Result<std::string> getProcessesMac() {
  return runListing("Unable to get current mac processes: %s", "bash",
                    {"-c", "ps -A | grep LeagueClientUx"});
}

Result<std::string> getProcessesLinux() {
  // Linux's ps shows no arguments with -A alone.
  return runListing("Unable to get current linux processes: %s", "bash",
                    {"-c", "ps -A -o args | grep LeagueClientUx"});
}

ListingSearch searchListing(std::string_view listing) {
  ListingSearch search;
  auto port = findOptionValue(listing, kPortOption, isDecimalDigit, &search.portFound);
  if (!search.portFound) return search;
  bool tokenFound = false;
  auto token = findOptionValue(listing, kTokenOption, isTokenChar, &tokenFound);
  if (tokenFound) search.info = ClientInfo{std::string(port), std::string(token)};
  return search;
}

Result<ClientInfo> getClientInfo(const opsys::OpSys& opSys, const ClientSystem& system) {
  auto listing = listProcesses(opSys);
  if (!listing) return listing.error();

  auto search = searchListing(*listing);
  if (search.portFound) {
    clientFound();
    return search.info;
  }
  if (opSys.IsWindows()) {
    // A client run as administrator hides its command line; its lockfile names both values.
    auto lockfiles = searchLockfiles(system);
    if (lockfiles.lockfile) {
      clientFound();
      return ClientInfo{lockfiles.lockfile->port, lockfiles.lockfile->password};
    }
    if (lockfiles.clientRunning) {
      tellOnce(kCannotRead, clientUnreadableDisplayed, clientErrorDisplayed);
      return ClientInfo{};
    }
  }
  tellOnce(kPleaseOpen, clientErrorDisplayed, clientUnreadableDisplayed);
  return ClientInfo{};
}

Result<ClientInfo> waitForPortAndToken(const opsys::OpSys& opSys, const platform::Sleeper& sleep) {
  for (;;) {
    auto info = getClientInfo(opSys);
    if (!info) return info.error();
    if (!info->port.empty() || !info->authToken.empty()) return info;
    status::Show(status::kWaitingForClient);
    sleep(kDiscoveryInterval);
  }
}

bool runWorkers(background::Background& watcher, ui::UI& console, const ui::Console& input) {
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
      plog::FatalfWithCode("101", "unable to get the newest version: %s", cause);
    plog::FatalfWithCode("102", "unable to get the champion table: %s", cause);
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
  for (;;) {
    auto client = waitForPortAndToken(opSys);
    if (!client)
      plog::FatalfWithCode("001", "unable to find the client: %s", client.error().text());
    memory.ClientFound(client->port, client->authToken);

    auto lolClient =
        lolclient::NewLoLClient(client->authToken, "https://127.0.0.1:%s/", client->port);

    const auto& championMap = championMapForTurn(staticData, datadragon::NewDataDragonClient(),
                                                 cache ? &*cache : nullptr);

    auto settingsDB = settingsdb::NewSettingsDB(opSys, dataFolder);
    if (!settingsDB) {
      plog::FatalfWithCode("103", "unable to open the settings store: %s",
                           settingsDB.error().text());
    }

    auto watcher = background::NewBackground(*lolClient, championMap, **settingsDB, memory);
    auto console = ui::NewUI(*lolClient, championMap, **settingsDB);
    status::Show(memory.Title());
    // A client whose process is listed but whose API does not answer is retried calmly.
    if (runWorkers(watcher, console, ui::Console::Standard()))
      platform::sleepFor(kDiscoveryInterval);
  }
}

}  // namespace varlo
