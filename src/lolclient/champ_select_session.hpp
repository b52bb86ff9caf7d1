#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "json/record.hpp"

namespace varlo::lolclient {

// What the watcher reads of the champion-select session (lol-champ-select/v1/session). In
// Swiftplay and Quickplay the player picks champions in the lobby, and the client passes through a
// champion select of a second or two that it skips: the session then holds "skipChampionSelect":
// true and no actions, and the player's champion stands in the team member whose cell is the
// player's.
struct ChampSelectSession {
  struct TeamMember {
    std::int64_t CellID = 0;
    std::int64_t ChampionID = 0;
  };
  bool SkipChampionSelect = false;
  std::int64_t LocalPlayerCellID = 0;
  std::vector<TeamMember> MyTeam;

  // The player's champion in a champion select that the client skips; 0 in any other, or when the
  // player's cell is not in the team.
  std::int64_t SkippedSelectChampion() const;
};

json::Fields<ChampSelectSession> jsonFields(const ChampSelectSession*);
json::Fields<ChampSelectSession::TeamMember> jsonFields(const ChampSelectSession::TeamMember*);

// Reads the first JSON value of the session leniently: members of another kind than expected are
// passed over, so only malformed text fails.
Result<ChampSelectSession> ReadChampSelectSession(std::string_view body);

}  // namespace varlo::lolclient
