#pragma once

#include <memory>
#include <optional>

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"

namespace varlo::datadragon {

// The champion table of the newest static data, kept from one turn of the session cycle to the
// next: a turn reads the champion list only when the service names a version other than the kept
// one, and a turn that cannot reach the service can go on with the kept table.
class StaticData {
 public:
  // The request of a refresh that failed.
  enum class Step { version, championList };
  struct Failure {
    Step step;
    Error error;
  };

  // Asks for the newest version and, unless it is the kept table's, reads that version's champion
  // list into a table that replaces the kept one. On a failure the kept table, if any, stays; with
  // a table kept, a list reply other than 200 or one without a champion counts as a failure.
  std::optional<Failure> Refresh(const DataDragonClient& dataDragon);

  // Whether a table has been read at all.
  bool HasTable() const { return table_ != nullptr; }
  // The kept table and its version; only while HasTable(). The table is never changed once read:
  // a refresh replaces it whole, and only between turns, so a turn's workers may read it freely.
  const ChampionMap& Table() const { return *table_; }
  const Version& TableVersion() const { return version_; }

 private:
  Version version_;
  std::unique_ptr<const ChampionMap> table_;
};

}  // namespace varlo::datadragon
