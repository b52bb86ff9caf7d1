#include "datadragon/models/champions.hpp"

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

Result<std::vector<std::string>> ReadVersions(std::string_view body) {
  return json::read<std::vector<std::string>>(body, json::ReadMode::Stream);
}

}  // namespace varlo::datadragon::models
