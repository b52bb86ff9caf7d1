#include "datadragon/static_data.hpp"

namespace varlo::datadragon {

std::optional<StaticData::Failure> StaticData::Refresh(const DataDragonClient& dataDragon) {
  auto version = dataDragon.GetMostRecentVersion();
  if (!version) return Failure{Step::version, version.error()};
  if (HasTable() && *version == version_) return std::nullopt;
  // The first table is taken as the service gives it, since a turn cannot start without one; a
  // kept table gives way only to a complete list.
  auto table = dataDragon.GetChampionMapByKey(
      *version, HasTable() ? ListReply::completeOnly : ListReply::anyDecoded);
  if (!table) return Failure{Step::championList, table.error()};
  table_ = std::make_unique<const ChampionMap>(std::move(*table));
  version_ = std::move(*version);
  return std::nullopt;
}

}  // namespace varlo::datadragon
