/*
 * Builds the bench that worker tests run on and turns the simulator's request log into plain lists
 * that are easy to compare. Setup and conversion failures are thrown, so a broken fixture ends the
 * test with the error's text.
 */
#include "support/workers.hpp"

#include <algorithm>
#include <stdexcept>

#include "keybindings/keybindings.hpp"
#include "support/champion_lists.hpp"
#include "support/scratch.hpp"

namespace varlo::testing {

datadragon::ChampionMap listedChampions() {
  auto table = datadragon::models::ReadChampionTable(
      readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  if (!table) throw std::runtime_error(table.error().text());
  return *table;
}

// The simulator is declared before the client, so its port is already known here. Both must be
// given the same token.
WorkerBench::WorkerBench()
    : client(lolclient::NewLoLClient("w0rker-token", "https://127.0.0.1:%s/",
                                     std::to_string(game.port()))) {
  // By now the member initializers have pointed HOME and the working directory at the scratch
  // folder, so the store must not be opened any earlier.
  auto opened = settingsdb::NewSettingsDB(opsys::OpSys(opsys::linux, "linux"));
  if (!opened) throw std::runtime_error(opened.error().text());
  store = *opened;
  champions["103"].Key = "103";
  champions["103"].Name = "Ahri";
  champions["62"].Key = "62";
  champions["62"].Name = "Wukong";
}

std::vector<std::string> WorkerBench::requestLines() const {
  std::vector<std::string> lines;
  for (const auto& request : game.requests()) lines.push_back(request.method + " " + request.path);
  return lines;
}

std::size_t WorkerBench::summaryRequests() const {
  const auto lines = requestLines();
  // Counts lines that equal the method and path exactly, so other requests do not add to it.
  return std::count(lines.begin(), lines.end(), "GET " + std::string(kChampionSummaryPath));
}

std::vector<std::string> WorkerBench::patchBodies() const {
  std::vector<std::string> bodies;
  for (const auto& request : game.requests()) {
    if (request.method == "PATCH") bodies.push_back(request.body);
  }
  return bodies;
}

std::string WorkerBench::plainForm(const std::string& document) {
  // Parses the document strictly and writes it out again, so expected and received settings can be
  // compared in one form.
  auto record = keybindings::ReadKeyBindings(document, json::ReadMode::Strict);
  if (!record) throw std::runtime_error(record.error().text());
  auto plain = record->MarshalJSON(false);
  if (!plain) throw std::runtime_error(plain.error().text());
  return *plain;
}

}  // namespace varlo::testing
