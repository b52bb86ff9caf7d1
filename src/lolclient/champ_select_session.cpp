/*
 * Maps the champion-select session to its JSON keys, reads it, and finds the local player's
 * champion by matching cell ids.
 */
#include "lolclient/champ_select_session.hpp"

#include "json/json.hpp"

namespace varlo::lolclient {
namespace {

using json::field;

constexpr json::Field<ChampSelectSession::TeamMember> kTeamMemberFields[] = {
    field<&ChampSelectSession::TeamMember::CellID>("cellId"),
    field<&ChampSelectSession::TeamMember::ChampionID>("championId"),
};

constexpr json::Field<ChampSelectSession> kSessionFields[] = {
    field<&ChampSelectSession::SkipChampionSelect>("skipChampionSelect"),
    field<&ChampSelectSession::LocalPlayerCellID>("localPlayerCellId"),
    field<&ChampSelectSession::MyTeam>("myTeam"),
};

}  // namespace

json::Fields<ChampSelectSession> jsonFields(const ChampSelectSession*) {
  return kSessionFields;
}

json::Fields<ChampSelectSession::TeamMember> jsonFields(const ChampSelectSession::TeamMember*) {
  return kTeamMemberFields;
}

// The first team member with the player's cell decides: with local cell 2 and members in cells 0
// to 4, the result is the ChampionID of cell 2. That id is returned unchecked, so 0 can also come
// from a matching member.
std::int64_t ChampSelectSession::SkippedSelectChampion() const {
  if (!SkipChampionSelect) return 0;
  for (const auto& member : MyTeam) {
    if (member.CellID == LocalPlayerCellID) return member.ChampionID;
  }
  return 0;
}

Result<ChampSelectSession> ReadChampSelectSession(std::string_view body) {
  return json::readLenient<ChampSelectSession>(body);
}

}  // namespace varlo::lolclient
