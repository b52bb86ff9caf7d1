#include "datadragon/models/champions.hpp"

#include <map>
#include <optional>

#include "json/json.hpp"

namespace varlo::datadragon::models {

json::Fields<ChampionListUnformatted> jsonFields(const ChampionListUnformatted*);
json::Fields<Info> jsonFields(const Info*);
json::Fields<Image> jsonFields(const Image*);
json::Fields<Stats> jsonFields(const Stats*);
json::Fields<Champion> jsonFields(const Champion*);

namespace {

using json::field;

constexpr json::Field<ChampionListUnformatted> kChampionList[] = {
    field<&ChampionListUnformatted::Type>("type"),
    field<&ChampionListUnformatted::Format>("format"),
    field<&ChampionListUnformatted::Version>("version"),
    field<&ChampionListUnformatted::Data>("data"),
};

constexpr json::Field<Info> kInfo[] = {
    field<&Info::Attack>("attack"),
    field<&Info::Defense>("defense"),
    field<&Info::Magic>("magic"),
    field<&Info::Difficulty>("difficulty"),
};

constexpr json::Field<Image> kImage[] = {
    field<&Image::Full>("full"), field<&Image::Sprite>("sprite"), field<&Image::Group>("group"),
    field<&Image::X>("x"),       field<&Image::Y>("y"),           field<&Image::W>("w"),
    field<&Image::H>("h"),
};

constexpr json::Field<Stats> kStats[] = {
    field<&Stats::Hp>("hp"),
    field<&Stats::Hpperlevel>("hpperlevel"),
    field<&Stats::Mp>("mp"),
    field<&Stats::Mpperlevel>("mpperlevel"),
    field<&Stats::Movespeed>("movespeed"),
    field<&Stats::Armor>("armor"),
    field<&Stats::Armorperlevel>("armorperlevel"),
    field<&Stats::Spellblock>("spellblock"),
    field<&Stats::Spellblockperlevel>("spellblockperlevel"),
    field<&Stats::Attackrange>("attackrange"),
    field<&Stats::Hpregen>("hpregen"),
    field<&Stats::Hpregenperlevel>("hpregenperlevel"),
    field<&Stats::Mpregen>("mpregen"),
    field<&Stats::Mpregenperlevel>("mpregenperlevel"),
    field<&Stats::Crit>("crit"),
    field<&Stats::Critperlevel>("critperlevel"),
    field<&Stats::Attackdamage>("attackdamage"),
    field<&Stats::Attackdamageperlevel>("attackdamageperlevel"),
    field<&Stats::Attackspeedperlevel>("attackspeedperlevel"),
    field<&Stats::Attackspeed>("attackspeed"),
};

constexpr json::Field<Champion> kChampion[] = {
    field<&Champion::Version>("version"), field<&Champion::ID>("id"),
    field<&Champion::Key>("key"),         field<&Champion::Name>("name"),
    field<&Champion::Title>("title"),     field<&Champion::Blurb>("blurb"),
    field<&Champion::Info>("info"),       field<&Champion::Image>("image"),
    field<&Champion::Tags>("tags"),       field<&Champion::Partype>("partype"),
    field<&Champion::Stats>("stats"),
};

}  // namespace

json::Fields<ChampionListUnformatted> jsonFields(const ChampionListUnformatted*) {
  return kChampionList;
}
json::Fields<Info> jsonFields(const Info*) {
  return kInfo;
}
json::Fields<Image> jsonFields(const Image*) {
  return kImage;
}
json::Fields<Stats> jsonFields(const Stats*) {
  return kStats;
}
json::Fields<Champion> jsonFields(const Champion*) {
  return kChampion;
}

Champion BuildChampion(const json::Value& obj) {
  // Read as its JSON text would be, without writing the text out.
  Champion champion;
  if (!json::readValueLenient(obj, champion)) champion = {};
  return champion;
}

Result<ChampionListUnformatted> ReadChampionList(std::string_view body) {
  return json::read<ChampionListUnformatted>(body, json::ReadMode::Stream);
}

namespace {

// The entries by name, in byte order as the list's generic data holds them.
using Entries = std::map<std::string, Champion>;

// Reads the list's entries straight into records, with a lenient parser that takes numbers as
// the generic reading holds them. Gives nothing where that could end otherwise than reading the
// list generically and building each entry: a malformed text, a list member other than "data"
// that is not a text or null, "data" that is not an object or null, list members that repeat
// or match only without regard to case, or anything irregular within an entry (see
// `json::Parser::irregular`), such as an entry that is neither an object nor null.
std::optional<Entries> readEntries(std::string_view body) {
  json::Parser p(body, /*lenient=*/true);
  if (!p.begin() || p.peek() != '{' || !p.enterObject()) return std::nullopt;
  Entries entries;
  const json::Fields<ChampionListUnformatted> fields = kChampionList;
  std::size_t hint = 0;
  unsigned met = 0;  // the list members met so far, by position
  bool first = true;
  std::string_view key;
  while (p.nextMember(first, key)) {
    const json::Field<ChampionListUnformatted>* field = json::findField(fields, key, hint);
    if (!field) {
      p.skipValue();
      continue;
    }
    const unsigned bit = 1u << (field - fields.data());
    if (field->key != key || (met & bit)) return std::nullopt;
    met |= bit;
    const char c = p.peek();
    if (c == 'n') {
      p.readNull();
    } else if (field->key != "data") {
      if (c != '"') return std::nullopt;
      p.skipValue();
    } else {
      if (c != '{' || !p.enterObject()) return std::nullopt;
      bool firstEntry = true;
      std::string_view name;
      while (p.nextMember(firstEntry, name)) {
        // A later entry of the same name takes the place of the earlier.
        auto [at, added] = entries.try_emplace(std::string(name));
        if (!added) at->second = Champion{};
        json::readInto(p, at->second);
      }
    }
  }
  p.finish(json::ReadMode::Stream);
  if (!p.result() || p.irregular()) return std::nullopt;
  return entries;
}

void fileUnderKey(Champion champion, ChampionTable& table) {
  std::string key = champion.Key;
  table.insert_or_assign(std::move(key), std::move(champion));
}

}  // namespace

Result<ChampionTable> ReadChampionTable(std::string_view body) {
  ChampionTable table;
  if (std::optional<Entries> entries = readEntries(body)) {
    for (auto& [name, champion] : *entries) fileUnderKey(std::move(champion), table);
    return table;
  }
  Result<ChampionListUnformatted> list = ReadChampionList(body);
  if (!list) return list.error();
  for (const json::Member& entry : list->Data.members()) {
    fileUnderKey(BuildChampion(entry.value), table);
  }
  return table;
}

Result<std::vector<std::string>> ReadVersions(std::string_view body) {
  return json::read<std::vector<std::string>>(body, json::ReadMode::Stream);
}

}  // namespace varlo::datadragon::models
