#include "datadragon/static_data.hpp"

namespace varlo::datadragon {

void StaticData::keep(Version version, ChampionMap table) {
  table_ = std::make_unique<const ChampionMap>(std::move(table));
  version_ = std::move(version);
}

StaticData::Failure StaticData::fallBack(Failure failure, std::optional<SavedChampionList>& saved) {
  if (HasTable() || !saved) return failure;
  keep(std::move(saved->version), std::move(saved->table));
  failure.savedListTaken = true;
  return failure;
}

std::optional<StaticData::Failure> StaticData::Refresh(const DataDragonClient& dataDragon,
                                                       const ChampionCache* cache) {
  // Read only when no table is kept or the version is new: a later turn keeps its table first.
  std::optional<SavedChampionList> saved;
  const auto readSaved = [&] {
    if (cache) saved = cache->Load();
  };

  auto version = dataDragon.GetMostRecentVersion();
  if (!version) {
    if (!HasTable()) readSaved();
    return fallBack(Failure{Step::version, version.error()}, saved);
  }
  if (HasTable() && *version == version_) return std::nullopt;
  readSaved();
  if (saved && saved->version == *version) {
    keep(std::move(saved->version), std::move(saved->table));
    return std::nullopt;
  }
  // The first table is taken as the service gives it, since a turn cannot start without one,
  // unless a saved list can stand in; a kept table gives way only to a complete list.
  const bool completeOnly = HasTable() || saved;
  auto list = dataDragon.GetChampionList(
      *version, completeOnly ? ListReply::completeOnly : ListReply::anyDecoded);
  if (!list) return fallBack(Failure{Step::championList, list.error()}, saved);
  // A cache that cannot be written is no reason to fail the turn: the list is read again next time.
  if (cache && list->complete) (void)cache->Save(*version, list->served);
  keep(std::move(*version), std::move(list->table));
  return std::nullopt;
}

}  // namespace varlo::datadragon
