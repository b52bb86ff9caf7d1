#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "json/value.hpp"

namespace varlo::game {

// Phase codes of the game flow.
inline constexpr std::int64_t Phase_UNKNOWN = 0;
inline constexpr std::int64_t Phase_IN_PROGRESS = 1;
inline constexpr std::int64_t Phase_NO_GAME = 2;
inline constexpr std::int64_t Phase_CHAMP_SELECT = 3;
inline constexpr std::int64_t Phase_LOBBY = 4;
inline constexpr std::int64_t Phase_MATCHMAKING = 5;
inline constexpr std::int64_t Phase_READY_CHECK = 6;

// The nested records of the session document. Only the top-level phase drives behaviour, but
// every field's type decides whether a document reads at all.

// A record whose members are all skipped; it takes only an object (or null).
struct EmptyRecord {};

// The ports and flags start at zero and false, so a zero port can mean that the document gave
// none.
struct GameClient {
  std::string ObserverServerIP;
  std::int64_t ObserverServerPort = 0;
  bool Running = false;
  std::string ServerIP;
  std::int64_t ServerPort = 0;
  bool Visible = false;
};

// The ids are doubles, which hold whole numbers exactly only up to 2^53, or 9007199254740992;
// compare or convert them with that in mind.
struct PlayerChampionSelection {
  double ChampionID = 0;
  double SelectedSkinIndex = 0;
  double Spell1ID = 0;
  double Spell2ID = 0;
  std::string SummonerInternalName;
};

struct GameTypeConfig {
  bool AdvancedLearningQuests = false;
  bool AllowTrades = false;
  std::string BanMode;
  std::int64_t BanTimerDuration = 0;
  bool BattleBoost = false;
  bool CrossTeamChampionPool = false;
  bool DeathMatch = false;
  bool DoNotRemove = false;
  bool DuplicatePick = false;
  bool ExclusivePick = false;
  std::int64_t ID = 0;
  bool LearningQuests = false;
  std::int64_t MainPickTimerDuration = 0;
  std::int64_t MaxAllowableBans = 0;
  std::string Name;
  bool OnboardCoopBeginner = false;
  // A text here, but a double in both team member records.
  std::string PickMode;
  std::int64_t PostPickTimerDuration = 0;
  bool Reroll = false;
  bool TeamChampionPool = false;
};

struct QueueRewards {
  bool IsChampionPointsEnabled = false;
  bool IsIPEnabled = false;
  bool IsXpEnabled = false;
  // Generic elements let the array hold any mix of kinds; only the member itself has to be an
  // array or null.
  std::vector<json::Value> PartySizeIPRewards;
};

struct Queue {
  std::vector<json::Value> AllowablePremadeSizes;
  bool AreFreeChampionsAllowed = false;
  std::string AssetMutator;
  std::string Category;
  std::int64_t ChampionsRequiredToPlay = 0;
  std::string Description;
  std::string DetailedDescription;
  std::string GameMode;
  // The type is qualified because the member has the same name: inside the class the plain name
  // would change its meaning from type to member, which compilers may reject. The same holds for
  // the other members written with game::.
  game::GameTypeConfig GameTypeConfig;
  std::int64_t ID = 0;
  bool IsRanked = false;
  bool IsTeamBuilderManaged = false;
  bool IsTeamOnly = false;
  std::int64_t LastToggledOffTime = 0;
  std::int64_t LastToggledOnTime = 0;
  std::int64_t MapID = 0;
  std::int64_t MaxLevel = 0;
  std::int64_t MaxSummonerLevelForFirstWinOfTheDay = 0;
  std::int64_t MaximumParticipantListSize = 0;
  std::int64_t MinLevel = 0;
  std::int64_t MinimumParticipantListSize = 0;
  std::string Name;
  std::int64_t NumPlayersPerTeam = 0;
  std::string QueueAvailability;
  game::QueueRewards QueueRewards;
  bool RemovalFromGameAllowed = false;
  std::int64_t RemovalFromGameDelayMinutes = 0;
  std::string ShortName;
  bool ShowPositionSelector = false;
  bool SpectatorEnabled = false;
  std::string Type;
};

// Each member is a plain text. If one holds JSON of its own, it stays unparsed, since the reader
// does not look inside a text.
struct GameCustomization {
  std::string Regalia;
  std::string Perks;
  std::string SummonerEmotes;
  std::string WardSkin;
};

struct TeamOneMember {
  double AccountID = 0;
  double AdjustmentFlags = 0;
  std::string BotDifficulty;
  bool ClientInSynch = false;
  game::GameCustomization GameCustomization;
  double Index = 0;
  double LastSelectedSkinIndex = 0;
  // Kept generic so that null, a text or another kind all read; code that uses it must check the
  // kind first.
  json::Value Locale;
  bool Minor = false;
  double OriginalAccountNumber = 0;
  std::string OriginalPlatformID;
  std::string PartnerID;
  double PickMode = 0;
  double PickTurn = 0;
  double ProfileIconID = 0;
  std::string Puuid;
  double QueueRating = 0;
  bool RankedTeamGuest = false;
  json::Value SelectedPosition;
  json::Value SelectedRole;
  double SummonerID = 0;
  std::string SummonerInternalName;
  std::string SummonerName;
  bool TeamOwner = false;
  json::Value TeamParticipantID;
  double TeamRating = 0;
  json::Value TimeAddedToQueue;
  double TimeChampionSelectStart = 0;
  double TimeGameCreated = 0;
  double TimeMatchmakingStart = 0;
  double VoterRating = 0;
};

// Differs from TeamOneMember in more than its list of members: ChampionID, Role and the spell ids
// accept any kind, so the two types cannot stand in for each other.
struct TeamTwoMember {
  std::string BotDifficulty;
  double BotSkillLevel = 0;
  json::Value ChampionID;
  // Takes an object but keeps nothing of it, unlike the four texts kept for a team one member.
  EmptyRecord GameCustomization;
  double LastSelectedSkinIndex = 0;
  json::Value Locale;
  double PickMode = 0;
  double PickTurn = 0;
  json::Value Role;
  json::Value Spell1ID;
  json::Value Spell2ID;
  std::string SummonerInternalName;
  std::string SummonerName;
  std::string TeamID;
};

struct GameData {
  // A 64-bit integer, so it stays exact beyond the 2^53 limit of the double ids in the member
  // records.
  std::int64_t GameID = 0;
  std::string GameName;
  bool IsCustomGame = false;
  std::string Password;
  std::vector<PlayerChampionSelection> PlayerChampionSelections;
  game::Queue Queue;
  bool SpectatorsAllowed = false;
  std::vector<TeamOneMember> TeamOne;
  std::vector<TeamTwoMember> TeamTwo;
};

struct GameDodge {
  std::vector<json::Value> DodgeIds;
  // Separate from Game::Phase, and not used for the phase code.
  std::string Phase;
  std::string State;
};

// Texts throughout; an asset missing from the document is left as an empty string.
struct MapAssets {
  std::string ChampSelectBackgroundSound;
  std::string ChampSelectFlyoutBackground;
  std::string ChampSelectPlanningIntro;
  std::string GameSelectIconActive;
  std::string GameSelectIconActiveVideo;
  std::string GameSelectIconDefault;
  std::string GameSelectIconDisabled;
  std::string GameSelectIconHover;
  std::string GameSelectIconIntroVideo;
  std::string GameflowBackground;
  std::string GameselectButtonHoverSound;
  std::string IconDefeat;
  std::string IconDefeatVideo;
  std::string IconEmpty;
  std::string IconHover;
  std::string IconLeaver;
  std::string IconVictory;
  std::string IconVictoryVideo;
  std::string MapNorth;
  std::string MapSouth;
  std::string MusicInqueueLoopSound;
  std::string PartiesBackground;
  std::string PostgameAmbienceLoopSound;
  std::string ReadyCheckBackground;
  std::string ReadyCheckBackgroundSound;
  std::string SfxAmbiencePregameLoopSound;
  std::string SocialIconLeaver;
  std::string SocialIconVictory;
};

struct MapProperties {
  bool SuppressRunesMasteriesPerks = false;
};

struct Map {
  MapAssets Assets;
  // Checked only for being an object or null. The two per-position members below are treated
  // alike, so their contents cannot fail a read.
  EmptyRecord CategorizedContentBundles;
  std::string Description;
  std::string GameMode;
  std::string GameModeName;
  std::string GameModeShortName;
  std::string GameMutator;
  std::int64_t ID = 0;
  bool IsRGM = false;
  std::string MapStringID;
  std::string Name;
  EmptyRecord PerPositionDisallowedSummonerSpells;
  EmptyRecord PerPositionRequiredSummonerSpells;
  std::string PlatformID;
  std::string PlatformName;
  MapProperties Properties;
};

// The game client's session document.
struct Game {
  game::GameClient GameClient;
  game::GameData GameData;
  game::GameDodge GameDodge;
  game::Map Map;
  // The only member GetPhase reads. It is empty when the document is null or names no phase, which
  // counts as no game.
  std::string Phase;
};

// The phase code of the session's top-level phase text.
std::int64_t GetPhase(const Game& game);

// Reads the first JSON value of a session reply. null gives an empty record; a member of the wrong
// kind anywhere fails the read.
Result<Game> ReadGame(std::string_view body);

}  // namespace varlo::game
