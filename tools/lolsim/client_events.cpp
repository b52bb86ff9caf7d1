// The events that the client's event socket carries for the changes of the simulator's phase and
// locked champion, whether a control endpoint or a walk makes them.
#include "game_client_simulator.hpp"

namespace varlo::sim {
namespace {

const char* const kPhaseUri = "/lol-gameflow/v1/gameflow-phase";
const char* const kSessionUri = "/lol-gameflow/v1/session";
const char* const kChampSelectUri = "/lol-champ-select/v1/session";
const char* const kCurrentChampionUri = "/lol-champ-select/v1/current-champion";

}  // namespace

void GameClientSimulator::announce(const std::string& phaseBefore, std::int64_t championBefore,
                                   bool skipBefore) {
  if (phase_ != phaseBefore) {
    sockets_.publish(kPhaseUri, "Update", phase_);
    sockets_.publish(kSessionUri, "Update", sessionDocument(phase_));
  }
  if (champion_ != championBefore) sockets_.publish(kCurrentChampionUri, "Update", champion_);

  // The champion-select session exists while the phase is ChampSelect.
  const bool was = phaseBefore == "ChampSelect";
  const bool is = phase_ == "ChampSelect";
  if (is && !was) {
    sockets_.publish(kChampSelectUri, "Create",
                     champSelectDocument(champion_, skipChampionSelect_));
  } else if (is && (champion_ != championBefore || skipChampionSelect_ != skipBefore)) {
    sockets_.publish(kChampSelectUri, "Update",
                     champSelectDocument(champion_, skipChampionSelect_));
  } else if (was && !is) {
    sockets_.publish(kChampSelectUri, "Delete", nullptr);
  }
}

}  // namespace varlo::sim
