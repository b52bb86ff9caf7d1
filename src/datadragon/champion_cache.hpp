#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "datadragon/datadragon.hpp"

namespace varlo::datadragon {

// A champion list read from the cache, with the version it belongs to.
struct SavedChampionList {
  Version version;
  ChampionMap table;
};

// The last complete champion list, kept on disk so that a start of the program needs neither the
// static-data service nor a download while the version stays the same. One file in the cache
// folder holds the version on its first line and then the list exactly as served; it is replaced
// whole, so only the newest version is kept and a crash leaves the old file or the new one. Its
// name is fixed: nothing from the service names a file.
class ChampionCache {
 public:
  // `folder` is the cache folder; it is made, with its missing parents, at the first save.
  explicit ChampionCache(std::string folder);

  // The kept list, or nothing when there is none, it cannot be read, or it is damaged: it must
  // read as a champion list of at least one champion.
  std::optional<SavedChampionList> Load() const;
  // Keeps `served`, the bytes of `version`'s complete champion list, in place of any list before.
  // A version that cannot stand on a line of its own (empty, or holding a control character) is
  // refused.
  Status Save(const Version& version, std::string_view served) const;

  const std::string& filePath() const { return file_; }

 private:
  std::string folder_;
  std::string file_;
};

// The cache folder inside the data folder `dataFolder`.
std::string cacheFolderIn(const std::string& dataFolder);

}  // namespace varlo::datadragon
