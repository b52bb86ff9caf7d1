#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "datadragon/datadragon.hpp"
#include "game_client_simulator.hpp"
#include "lolclient/lolclient.hpp"
#include "settingsdb/settingsdb.hpp"
#include "support/scratch.hpp"

namespace varlo::testing {

// The champion table of the shared champion list (170 champions, names in Brazilian Portuguese).
datadragon::ChampionMap listedChampions();

// What a turn's workers share: a simulated game client with its connection, a settings store in
// a scratch home folder, and a small champion table.
class WorkerBench {
 public:
  WorkerBench();

  // The requests the simulator received, as "METHOD path" lines.
  std::vector<std::string> requestLines() const;
  // How many times the simulator was asked for its champion summary.
  std::size_t summaryRequests() const;
  // The bodies of the patches the simulator received.
  std::vector<std::string> patchBodies() const;
  // The plain form of a settings document, as the client receives it.
  static std::string plainForm(const std::string& document);

  ScratchFolder home;
  ScopedEnv homeVariable{"HOME", home.path().string()};
  ScopedWorkingFolder workingFolder{home.path()};
  sim::GameClientSimulator game{"w0rker-token"};
  std::shared_ptr<lolclient::LoLClient> client;
  std::shared_ptr<settingsdb::SettingsDB> store;
  datadragon::ChampionMap champions;
};

}  // namespace varlo::testing
