#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.hpp"
#include "json/value.hpp"

namespace varlo::datadragon::models {

// The champion list as the static-data service serves it.
struct ChampionListUnformatted {
  std::string Type;
  std::string Format;
  std::string Version;
  // One champion entry per member; the member names are not used.
  json::Object Data;
};

struct Info {
  std::int64_t Attack = 0;
  std::int64_t Defense = 0;
  std::int64_t Magic = 0;
  std::int64_t Difficulty = 0;
};

struct Image {
  std::string Full;
  std::string Sprite;
  std::string Group;
  std::int64_t X = 0;
  std::int64_t Y = 0;
  std::int64_t W = 0;
  std::int64_t H = 0;
};

struct Stats {
  std::int64_t Hp = 0;
  std::int64_t Hpperlevel = 0;
  std::int64_t Mp = 0;
  std::int64_t Mpperlevel = 0;
  std::int64_t Movespeed = 0;
  std::int64_t Armor = 0;
  double Armorperlevel = 0;
  std::int64_t Spellblock = 0;
  double Spellblockperlevel = 0;
  std::int64_t Attackrange = 0;
  std::int64_t Hpregen = 0;
  std::int64_t Hpregenperlevel = 0;
  std::int64_t Mpregen = 0;
  std::int64_t Mpregenperlevel = 0;
  std::int64_t Crit = 0;
  std::int64_t Critperlevel = 0;
  std::int64_t Attackdamage = 0;
  std::int64_t Attackdamageperlevel = 0;
  double Attackspeedperlevel = 0;
  double Attackspeed = 0;
};

struct Champion {
  std::string Version;
  std::string ID;
  // The champion number as decimal text: the champion table's key.
  std::string Key;
  std::string Name;
  std::string Title;
  std::string Blurb;
  models::Info Info;
  models::Image Image;
  std::vector<std::string> Tags;
  std::string Partype;
  models::Stats Stats;
};

// Champion number as decimal text → that champion's record.
using ChampionTable = std::unordered_map<std::string, Champion>;

// Makes a champion record from one entry of the list's data. Never fails: members that do not
// suit their fields stay empty, and an entry that is not an object gives an empty record.
Champion BuildChampion(const json::Value& obj);

// Reads the first JSON value of a champion list reply.
Result<ChampionListUnformatted> ReadChampionList(std::string_view body);

// Reads a champion list reply into the champion table: the same table, or the same error, as
// `ReadChampionList` followed by `BuildChampion` for each member of the data in order, each
// record filed under its `Key` in place of any before it.
Result<ChampionTable> ReadChampionTable(std::string_view body);

// Reads the first JSON value of a version list reply: an array of texts (null gives ""), or null
// for no versions.
Result<std::vector<std::string>> ReadVersions(std::string_view body);

}  // namespace varlo::datadragon::models
