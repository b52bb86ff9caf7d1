#include "game/game.hpp"

#include "json/json.hpp"

namespace varlo::game {

// Declared ahead of the tables, which refer to one another's records.
json::Fields<EmptyRecord> jsonFields(const EmptyRecord*);
// The pointer parameter is unnamed and only selects the overload, so its value is never looked at.
// The functions stand in the records' own namespace, outside the unnamed one, where
// argument-dependent lookup on a record pointer can find them. A new record type needs a
// declaration here as well as a table and a definition below.
json::Fields<GameClient> jsonFields(const GameClient*);
json::Fields<PlayerChampionSelection> jsonFields(const PlayerChampionSelection*);
json::Fields<GameTypeConfig> jsonFields(const GameTypeConfig*);
json::Fields<QueueRewards> jsonFields(const QueueRewards*);
json::Fields<Queue> jsonFields(const Queue*);
json::Fields<GameCustomization> jsonFields(const GameCustomization*);
json::Fields<TeamOneMember> jsonFields(const TeamOneMember*);
json::Fields<TeamTwoMember> jsonFields(const TeamTwoMember*);
json::Fields<GameData> jsonFields(const GameData*);
json::Fields<GameDodge> jsonFields(const GameDodge*);
json::Fields<MapAssets> jsonFields(const MapAssets*);
json::Fields<MapProperties> jsonFields(const MapProperties*);
json::Fields<Map> jsonFields(const Map*);
json::Fields<Game> jsonFields(const Game*);

namespace {

using json::field;

// Field tables, one per record, in declaration order.

constexpr json::Field<GameClient> kGameClient[] = {
    field<&GameClient::ObserverServerIP>("observerServerIp"),
    field<&GameClient::ObserverServerPort>("observerServerPort"),
    field<&GameClient::Running>("running"),
    field<&GameClient::ServerIP>("serverIp"),
    field<&GameClient::ServerPort>("serverPort"),
    field<&GameClient::Visible>("visible"),
};

// The four numbers land in double members, the name in a text. One entry of the wrong kind fails
// the whole session read, not just this selection.
constexpr json::Field<PlayerChampionSelection> kPlayerChampionSelection[] = {
    field<&PlayerChampionSelection::ChampionID>("championId"),
    field<&PlayerChampionSelection::SelectedSkinIndex>("selectedSkinIndex"),
    field<&PlayerChampionSelection::Spell1ID>("spell1Id"),
    field<&PlayerChampionSelection::Spell2ID>("spell2Id"),
    field<&PlayerChampionSelection::SummonerInternalName>("summonerInternalName"),
};

// Here "pickMode" is bound to a text, while the team member tables bind the same key to a number.
// The tables are separate per record, so the same key can have a different type in each; copying a
// row between them without checking the member's type would change which documents read.
constexpr json::Field<GameTypeConfig> kGameTypeConfig[] = {
    field<&GameTypeConfig::AdvancedLearningQuests>("advancedLearningQuests"),
    field<&GameTypeConfig::AllowTrades>("allowTrades"),
    field<&GameTypeConfig::BanMode>("banMode"),
    field<&GameTypeConfig::BanTimerDuration>("banTimerDuration"),
    field<&GameTypeConfig::BattleBoost>("battleBoost"),
    field<&GameTypeConfig::CrossTeamChampionPool>("crossTeamChampionPool"),
    field<&GameTypeConfig::DeathMatch>("deathMatch"),
    field<&GameTypeConfig::DoNotRemove>("doNotRemove"),
    field<&GameTypeConfig::DuplicatePick>("duplicatePick"),
    field<&GameTypeConfig::ExclusivePick>("exclusivePick"),
    field<&GameTypeConfig::ID>("id"),
    field<&GameTypeConfig::LearningQuests>("learningQuests"),
    field<&GameTypeConfig::MainPickTimerDuration>("mainPickTimerDuration"),
    field<&GameTypeConfig::MaxAllowableBans>("maxAllowableBans"),
    field<&GameTypeConfig::Name>("name"),
    field<&GameTypeConfig::OnboardCoopBeginner>("onboardCoopBeginner"),
    field<&GameTypeConfig::PickMode>("pickMode"),
    field<&GameTypeConfig::PostPickTimerDuration>("postPickTimerDuration"),
    field<&GameTypeConfig::Reroll>("reroll"),
    field<&GameTypeConfig::TeamChampionPool>("teamChampionPool"),
};

// The first three rows take booleans. The last takes an array whose elements stay generic JSON
// values, so the elements may be of mixed kinds but the member itself may not be, say, a number.
constexpr json::Field<QueueRewards> kQueueRewards[] = {
    field<&QueueRewards::IsChampionPointsEnabled>("isChampionPointsEnabled"),
    field<&QueueRewards::IsIPEnabled>("isIpEnabled"),
    field<&QueueRewards::IsXpEnabled>("isXpEnabled"),
    field<&QueueRewards::PartySizeIPRewards>("partySizeIpRewards"),
};

// "gameTypeConfig" and "queueRewards" lead into nested records that are read through their own
// tables. Within Queue those names mean the data members, which is what the member pointers need,
// although types of the same names exist in the namespace.
constexpr json::Field<Queue> kQueue[] = {
    field<&Queue::AllowablePremadeSizes>("allowablePremadeSizes"),
    field<&Queue::AreFreeChampionsAllowed>("areFreeChampionsAllowed"),
    field<&Queue::AssetMutator>("assetMutator"),
    field<&Queue::Category>("category"),
    field<&Queue::ChampionsRequiredToPlay>("championsRequiredToPlay"),
    field<&Queue::Description>("description"),
    field<&Queue::DetailedDescription>("detailedDescription"),
    field<&Queue::GameMode>("gameMode"),
    field<&Queue::GameTypeConfig>("gameTypeConfig"),
    field<&Queue::ID>("id"),
    field<&Queue::IsRanked>("isRanked"),
    field<&Queue::IsTeamBuilderManaged>("isTeamBuilderManaged"),
    field<&Queue::IsTeamOnly>("isTeamOnly"),
    field<&Queue::LastToggledOffTime>("lastToggledOffTime"),
    field<&Queue::LastToggledOnTime>("lastToggledOnTime"),
    field<&Queue::MapID>("mapId"),
    field<&Queue::MaxLevel>("maxLevel"),
    field<&Queue::MaxSummonerLevelForFirstWinOfTheDay>("maxSummonerLevelForFirstWinOfTheDay"),
    field<&Queue::MaximumParticipantListSize>("maximumParticipantListSize"),
    field<&Queue::MinLevel>("minLevel"),
    field<&Queue::MinimumParticipantListSize>("minimumParticipantListSize"),
    field<&Queue::Name>("name"),
    field<&Queue::NumPlayersPerTeam>("numPlayersPerTeam"),
    field<&Queue::QueueAvailability>("queueAvailability"),
    field<&Queue::QueueRewards>("queueRewards"),
    field<&Queue::RemovalFromGameAllowed>("removalFromGameAllowed"),
    field<&Queue::RemovalFromGameDelayMinutes>("removalFromGameDelayMinutes"),
    field<&Queue::ShortName>("shortName"),
    field<&Queue::ShowPositionSelector>("showPositionSelector"),
    field<&Queue::SpectatorEnabled>("spectatorEnabled"),
    field<&Queue::Type>("type"),
};

// The first key starts with a capital, unlike the other keys in these tables. The string given to
// field is the JSON name and is independent of the C++ member name, so renaming a member leaves
// the accepted JSON unchanged, while editing the string does not.
constexpr json::Field<GameCustomization> kGameCustomization[] = {
    field<&GameCustomization::Regalia>("Regalia"),
    field<&GameCustomization::Perks>("perks"),
    field<&GameCustomization::SummonerEmotes>("summonerEmotes"),
    field<&GameCustomization::WardSkin>("wardSkin"),
};

// Several rows bind to json::Value members, such as "locale" and "selectedRole", and so do not tie
// the document to one kind. The remaining rows do: a text in "accountId" or a number in "puuid"
// fails the read. A member without a row is skipped whatever its kind, so adding a row makes the
// reader stricter unless the bound member is a json::Value.
constexpr json::Field<TeamOneMember> kTeamOneMember[] = {
    field<&TeamOneMember::AccountID>("accountId"),
    field<&TeamOneMember::AdjustmentFlags>("adjustmentFlags"),
    field<&TeamOneMember::BotDifficulty>("botDifficulty"),
    field<&TeamOneMember::ClientInSynch>("clientInSynch"),
    field<&TeamOneMember::GameCustomization>("gameCustomization"),
    field<&TeamOneMember::Index>("index"),
    field<&TeamOneMember::LastSelectedSkinIndex>("lastSelectedSkinIndex"),
    field<&TeamOneMember::Locale>("locale"),
    field<&TeamOneMember::Minor>("minor"),
    field<&TeamOneMember::OriginalAccountNumber>("originalAccountNumber"),
    field<&TeamOneMember::OriginalPlatformID>("originalPlatformId"),
    field<&TeamOneMember::PartnerID>("partnerId"),
    field<&TeamOneMember::PickMode>("pickMode"),
    field<&TeamOneMember::PickTurn>("pickTurn"),
    field<&TeamOneMember::ProfileIconID>("profileIconId"),
    field<&TeamOneMember::Puuid>("puuid"),
    field<&TeamOneMember::QueueRating>("queueRating"),
    field<&TeamOneMember::RankedTeamGuest>("rankedTeamGuest"),
    field<&TeamOneMember::SelectedPosition>("selectedPosition"),
    field<&TeamOneMember::SelectedRole>("selectedRole"),
    field<&TeamOneMember::SummonerID>("summonerId"),
    field<&TeamOneMember::SummonerInternalName>("summonerInternalName"),
    field<&TeamOneMember::SummonerName>("summonerName"),
    field<&TeamOneMember::TeamOwner>("teamOwner"),
    field<&TeamOneMember::TeamParticipantID>("teamParticipantId"),
    field<&TeamOneMember::TeamRating>("teamRating"),
    field<&TeamOneMember::TimeAddedToQueue>("timeAddedToQueue"),
    field<&TeamOneMember::TimeChampionSelectStart>("timeChampionSelectStart"),
    field<&TeamOneMember::TimeGameCreated>("timeGameCreated"),
    field<&TeamOneMember::TimeMatchmakingStart>("timeMatchmakingStart"),
    field<&TeamOneMember::VoterRating>("voterRating"),
};

// Not a copy of the team one table: "championId", "role" and both spell ids are generic values
// here, and "gameCustomization" binds to EmptyRecord, so its contents are skipped. For example, a
// number under "perks" inside it is accepted here, but fails the read for a team one member, where
// "perks" must be a text.
constexpr json::Field<TeamTwoMember> kTeamTwoMember[] = {
    field<&TeamTwoMember::BotDifficulty>("botDifficulty"),
    field<&TeamTwoMember::BotSkillLevel>("botSkillLevel"),
    field<&TeamTwoMember::ChampionID>("championId"),
    field<&TeamTwoMember::GameCustomization>("gameCustomization"),
    field<&TeamTwoMember::LastSelectedSkinIndex>("lastSelectedSkinIndex"),
    field<&TeamTwoMember::Locale>("locale"),
    field<&TeamTwoMember::PickMode>("pickMode"),
    field<&TeamTwoMember::PickTurn>("pickTurn"),
    field<&TeamTwoMember::Role>("role"),
    field<&TeamTwoMember::Spell1ID>("spell1Id"),
    field<&TeamTwoMember::Spell2ID>("spell2Id"),
    field<&TeamTwoMember::SummonerInternalName>("summonerInternalName"),
    field<&TeamTwoMember::SummonerName>("summonerName"),
    field<&TeamTwoMember::TeamID>("teamId"),
};

// The two team rows bind to vectors of different record types, so each array's elements are read
// through a different table. Swapping the two member pointers would still compile but would apply
// the wrong type rules to both teams.
constexpr json::Field<GameData> kGameData[] = {
    field<&GameData::GameID>("gameId"),
    field<&GameData::GameName>("gameName"),
    field<&GameData::IsCustomGame>("isCustomGame"),
    field<&GameData::Password>("password"),
    field<&GameData::PlayerChampionSelections>("playerChampionSelections"),
    field<&GameData::Queue>("queue"),
    field<&GameData::SpectatorsAllowed>("spectatorsAllowed"),
    field<&GameData::TeamOne>("teamOne"),
    field<&GameData::TeamTwo>("teamTwo"),
};

// The "phase" in this table belongs to the dodge record and is kept apart from the session's own
// phase in Game. GetPhase does not consult it.
constexpr json::Field<GameDodge> kGameDodge[] = {
    field<&GameDodge::DodgeIds>("dodgeIds"),
    field<&GameDodge::Phase>("phase"),
    field<&GameDodge::State>("state"),
};

// The keys are hyphenated and cannot be derived from the member names by one rule:
// GameSelectIconHover pairs with "game-select-icon-hover", but GameselectButtonHoverSound with
// "gameselect-button-hover-sound". Each row binds a text, so a single asset given as a number or
// object fails the whole read even though no asset influences the phase code.
constexpr json::Field<MapAssets> kMapAssets[] = {
    field<&MapAssets::ChampSelectBackgroundSound>("champ-select-background-sound"),
    field<&MapAssets::ChampSelectFlyoutBackground>("champ-select-flyout-background"),
    field<&MapAssets::ChampSelectPlanningIntro>("champ-select-planning-intro"),
    field<&MapAssets::GameSelectIconActive>("game-select-icon-active"),
    field<&MapAssets::GameSelectIconActiveVideo>("game-select-icon-active-video"),
    field<&MapAssets::GameSelectIconDefault>("game-select-icon-default"),
    field<&MapAssets::GameSelectIconDisabled>("game-select-icon-disabled"),
    field<&MapAssets::GameSelectIconHover>("game-select-icon-hover"),
    field<&MapAssets::GameSelectIconIntroVideo>("game-select-icon-intro-video"),
    field<&MapAssets::GameflowBackground>("gameflow-background"),
    field<&MapAssets::GameselectButtonHoverSound>("gameselect-button-hover-sound"),
    field<&MapAssets::IconDefeat>("icon-defeat"),
    field<&MapAssets::IconDefeatVideo>("icon-defeat-video"),
    field<&MapAssets::IconEmpty>("icon-empty"),
    field<&MapAssets::IconHover>("icon-hover"),
    field<&MapAssets::IconLeaver>("icon-leaver"),
    field<&MapAssets::IconVictory>("icon-victory"),
    field<&MapAssets::IconVictoryVideo>("icon-victory-video"),
    field<&MapAssets::MapNorth>("map-north"),
    field<&MapAssets::MapSouth>("map-south"),
    field<&MapAssets::MusicInqueueLoopSound>("music-inqueue-loop-sound"),
    field<&MapAssets::PartiesBackground>("parties-background"),
    field<&MapAssets::PostgameAmbienceLoopSound>("postgame-ambience-loop-sound"),
    field<&MapAssets::ReadyCheckBackground>("ready-check-background"),
    field<&MapAssets::ReadyCheckBackgroundSound>("ready-check-background-sound"),
    field<&MapAssets::SfxAmbiencePregameLoopSound>("sfx-ambience-pregame-loop-sound"),
    field<&MapAssets::SocialIconLeaver>("social-icon-leaver"),
    field<&MapAssets::SocialIconVictory>("social-icon-victory"),
};

// A record with one row still needs its own table, because the type of that row is what makes a
// non-boolean value fail the read.
constexpr json::Field<MapProperties> kMapProperties[] = {
    field<&MapProperties::SuppressRunesMasteriesPerks>("suppressRunesMasteriesPerks"),
};

// Three rows, the content bundles and the two per-position spell members, bind to EmptyRecord:
// they must hold an object or null, but what is inside is ignored. "assets" and "properties"
// descend into the tables above.
constexpr json::Field<Map> kMap[] = {
    field<&Map::Assets>("assets"),
    field<&Map::CategorizedContentBundles>("categorizedContentBundles"),
    field<&Map::Description>("description"),
    field<&Map::GameMode>("gameMode"),
    field<&Map::GameModeName>("gameModeName"),
    field<&Map::GameModeShortName>("gameModeShortName"),
    field<&Map::GameMutator>("gameMutator"),
    field<&Map::ID>("id"),
    field<&Map::IsRGM>("isRGM"),
    field<&Map::MapStringID>("mapStringId"),
    field<&Map::Name>("name"),
    field<&Map::PerPositionDisallowedSummonerSpells>("perPositionDisallowedSummonerSpells"),
    field<&Map::PerPositionRequiredSummonerSpells>("perPositionRequiredSummonerSpells"),
    field<&Map::PlatformID>("platformId"),
    field<&Map::PlatformName>("platformName"),
    field<&Map::Properties>("properties"),
};

// The root table, where a session read starts. The "phase" row feeds GetPhase: without it the
// member would be skipped, Game::Phase would stay empty, and every session that reads would be
// reported as Phase_NO_GAME.
constexpr json::Field<Game> kGame[] = {
    field<&Game::GameClient>("gameClient"), field<&Game::GameData>("gameData"),
    field<&Game::GameDodge>("gameDodge"),   field<&Game::Map>("map"),
    field<&Game::Phase>("phase"),
};

}  // namespace

// An empty set of fields means that no member name finds a row, so each one is skipped. The
// overload must still exist, since TeamTwoMember and Map have members of this type.
json::Fields<EmptyRecord> jsonFields(const EmptyRecord*) {
  return {};
}
// This and the following overloads return a view of a namespace-scope constant array. Such arrays
// live as long as the program, so the view stays valid after the call.
json::Fields<GameClient> jsonFields(const GameClient*) {
  return kGameClient;
}
json::Fields<PlayerChampionSelection> jsonFields(const PlayerChampionSelection*) {
  return kPlayerChampionSelection;
}
json::Fields<GameTypeConfig> jsonFields(const GameTypeConfig*) {
  return kGameTypeConfig;
}
json::Fields<QueueRewards> jsonFields(const QueueRewards*) {
  return kQueueRewards;
}
json::Fields<Queue> jsonFields(const Queue*) {
  return kQueue;
}
json::Fields<GameCustomization> jsonFields(const GameCustomization*) {
  return kGameCustomization;
}
json::Fields<TeamOneMember> jsonFields(const TeamOneMember*) {
  return kTeamOneMember;
}
json::Fields<TeamTwoMember> jsonFields(const TeamTwoMember*) {
  return kTeamTwoMember;
}
json::Fields<GameData> jsonFields(const GameData*) {
  return kGameData;
}
json::Fields<GameDodge> jsonFields(const GameDodge*) {
  return kGameDodge;
}
json::Fields<MapAssets> jsonFields(const MapAssets*) {
  return kMapAssets;
}
json::Fields<MapProperties> jsonFields(const MapProperties*) {
  return kMapProperties;
}
json::Fields<Map> jsonFields(const Map*) {
  return kMap;
}
json::Fields<Game> jsonFields(const Game*) {
  return kGame;
}

std::int64_t GetPhase(const Game& game) {
  const std::string& phase = game.Phase;
  if (phase.empty()) return Phase_NO_GAME;
  if (phase == "Lobby") return Phase_LOBBY;
  if (phase == "InProgress") return Phase_IN_PROGRESS;
  if (phase == "ChampSelect") return Phase_CHAMP_SELECT;
  if (phase == "Matchmaking") return Phase_MATCHMAKING;
  if (phase == "ReadyCheck") return Phase_READY_CHECK;
  return Phase_UNKNOWN;
}

// Success means that the whole typed record was read, not just the phase. A caller must check the
// result before passing the record to GetPhase, since a failed read carries an error and no
// record.
Result<Game> ReadGame(std::string_view body) {
  return json::read<Game>(body, json::ReadMode::Stream);
}

}  // namespace varlo::game
