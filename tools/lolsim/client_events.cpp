// The events that the client's event socket carries for the changes of the simulator's phase and
// locked champion, whether a control endpoint or a walk makes them.
#include "game_client_simulator.hpp"

namespace varlo::sim {
namespace {

using Json = nlohmann::ordered_json;

const char* const kPhaseUri = "/lol-gameflow/v1/gameflow-phase";
const char* const kSessionUri = "/lol-gameflow/v1/session";
const char* const kChampSelectUri = "/lol-champ-select/v1/session";
const char* const kCurrentChampionUri = "/lol-champ-select/v1/current-champion";

// A champion-select session shaped like the client's: the player in cell 0, with `champion`
// picked (0: none yet).
Json champSelectSession(std::int64_t champion) {
  Json player = {{"cellId", 0},
                 {"championId", champion},
                 {"championPickIntent", 0},
                 {"assignedPosition", ""},
                 {"summonerId", 1}};
  return Json{{"actions", Json::array()},
              {"allowRerolling", false},
              {"benchChampions", Json::array()},
              {"isSpectating", false},
              {"localPlayerCellId", 0},
              {"myTeam", Json::array({player})},
              {"theirTeam", Json::array()},
              {"timer",
               {{"adjustedTimeLeftInPhase", 30000},
                {"isInfinite", false},
                {"phase", champion == 0 ? "BAN_PICK" : "FINALIZATION"}}}};
}

}  // namespace

void GameClientSimulator::announce(const std::string& phaseBefore, std::int64_t championBefore) {
  if (phase_ != phaseBefore) {
    sockets_.publish(kPhaseUri, "Update", phase_);
    sockets_.publish(kSessionUri, "Update", sessionDocument(phase_));
  }
  if (champion_ != championBefore) sockets_.publish(kCurrentChampionUri, "Update", champion_);

  // The champion-select session exists while the phase is ChampSelect.
  const bool was = phaseBefore == "ChampSelect";
  const bool is = phase_ == "ChampSelect";
  if (is && !was) {
    sockets_.publish(kChampSelectUri, "Create", champSelectSession(champion_));
  } else if (is && champion_ != championBefore) {
    sockets_.publish(kChampSelectUri, "Update", champSelectSession(champion_));
  } else if (was && !is) {
    sockets_.publish(kChampSelectUri, "Delete", nullptr);
  }
}

}  // namespace varlo::sim
