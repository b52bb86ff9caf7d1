#pragma once

#include <memory>
#include <optional>

#include "common/result.hpp"
#include "datadragon/champion_cache.hpp"
#include "datadragon/datadragon.hpp"

namespace varlo::datadragon {

// The champion table of the newest static data, kept from one turn of the session cycle to the
// next: a turn reads the champion list only when the service names a version other than the kept
// one, and a turn that cannot reach the service can go on with the kept table. With a cache, a
// complete list read from the service is kept on disk too, and a version found there is not
// downloaded again; while no table is kept (the first turn), a failure falls back on the saved
// list.
class StaticData {
 public:
  // The request of a refresh that failed.
  enum class Step { version, championList };
  struct Failure {
    Step step;
    Error error;
    // The failure was met while no table was kept, and the saved list has taken its place.
    bool savedListTaken = false;
  };

  // Asks for the newest version and, unless it is the kept table's, takes that version's list from
  // the cache or else reads it from the service into a table that replaces the kept one. On a
  // failure the kept table, if any, stays; with a table kept, a list reply other than 200 or one
  // without a champion counts as a failure, and so it does with none kept but a saved list at hand.
  std::optional<Failure> Refresh(const DataDragonClient& dataDragon,
                                 const ChampionCache* cache = nullptr);

  // Whether a table has been read at all.
  bool HasTable() const { return table_ != nullptr; }
  // The kept table and its version; only while HasTable(). The table is never changed once read:
  // a refresh replaces it whole, and only between turns, so a turn's workers may read it freely.
  const ChampionMap& Table() const { return *table_; }
  const Version& TableVersion() const { return version_; }

 private:
  void keep(Version version, ChampionMap table);
  // With no table kept, takes the saved list in place of the one that `failure` kept away.
  Failure fallBack(Failure failure, std::optional<SavedChampionList>& saved);

  Version version_;
  std::unique_ptr<const ChampionMap> table_;
};

}  // namespace varlo::datadragon
