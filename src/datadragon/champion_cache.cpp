/*
 * Keeps a champion list on disk as a version line followed by the served bytes. Load reads back
 * what Save wrote and turns each failure into "nothing kept", whereas Save reports what went
 * wrong. Both put the version through the same test, so Save refuses a version that Load would
 * reject.
 */
#include "datadragon/champion_cache.hpp"

#include <algorithm>

#include "platform/files.hpp"

namespace varlo::datadragon {
namespace {

// The modes of the settings store's folders and files.
constexpr int kFolderMode = 0755;
constexpr int kFileMode = 0644;

constexpr char kFileName[] = "champion-list";

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// control characters.
bool fitsOnALine(std::string_view version) {
  return !version.empty() && std::none_of(version.begin(), version.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

std::string cacheFolderIn(const std::string& dataFolder) {
  return dataFolder + "/cache";
}

// file_ is built from the member, as the parameter has been moved from by then; folder_ must
// therefore stay declared before file_.
ChampionCache::ChampionCache(std::string folder)
    : folder_(std::move(folder)), file_(folder_ + "/" + kFileName) {}

std::optional<SavedChampionList> ChampionCache::Load() const {
  auto content = platform::readWholeFile(file_);
  if (!content) return std::nullopt;
  const std::string_view text = *content;
  // The first line feed is the boundary; later ones belong to the list itself.
  const auto lineEnd = text.find('\n');
  if (lineEnd == std::string_view::npos) return std::nullopt;
  const auto version = text.substr(0, lineEnd);
  if (!fitsOnALine(version)) return std::nullopt;
  auto table = models::ReadChampionTable(text.substr(lineEnd + 1));
  if (!table || table->empty()) return std::nullopt;
  return SavedChampionList{Version(version), std::move(*table)};
}

Status ChampionCache::Save(const Version& version, std::string_view served) const {
  if (!fitsOnALine(version))
    return Error(fill("unable to keep champion list of version %s", version));
  if (platform::pathStatus(folder_) != platform::PathStatus::Exists) {
    if (auto made = platform::makeFolders(folder_, kFolderMode); !made) {
      return wrap("unable to make the champion list cache folder: %s", made.error());
    }
  }
  std::string content = version + "\n";
  content.append(served);
  if (auto written = platform::replaceFile(file_, content, kFileMode); !written) {
    return wrap("unable to keep the champion list: %s", written.error());
  }
  return {};
}

}  // namespace varlo::datadragon
