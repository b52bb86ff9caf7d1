#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/result.hpp"
#include "datadragon/models/champions.hpp"
#include "platform/http.hpp"

namespace varlo::datadragon {

// One release of the static data, exactly as the service names it.
using Version = std::string;

// Champion number as decimal text → that champion's record.
using ChampionMap = models::ChampionTable;

// Which champion-list replies make a table: whatever decodes, or only a reply with status 200
// that lists at least one champion. The second keeps a service's error page or an empty list from
// replacing a table that is already in use.
enum class ListReply { anyDecoded, completeOnly };

// The client of the game maker's public static-data service.
class DataDragonClient {
 public:
  // `baseUrl` is an HTTPS address ending in "/", under which the request paths are appended.
  explicit DataDragonClient(std::string baseUrl);

  Result<std::vector<Version>> GetVersions() const;
  // The first version that the service lists.
  Result<Version> GetMostRecentVersion() const;
  Result<models::ChampionListUnformatted> GetUnformattedChampionList(
      const Version& clientVersion) const;
  Result<ChampionMap> GetChampionMapByKey(const Version& clientVersion,
                                          ListReply accepted = ListReply::anyDecoded) const;

  const std::string& baseUrl() const { return baseUrl_; }

 private:
  Result<platform::HttpResponse> get(const std::string& path) const;
  // The champion list reply.
  Result<platform::HttpResponse> getChampionList(const Version& clientVersion) const;

  std::shared_ptr<const platform::HttpClient> http;
  std::string baseUrl_;
};

// The base address: the environment variable VARLO_DATA_DRAGON_URL when set, else the public host
// fixed when the program was built.
std::string staticDataBaseUrl();

DataDragonClient NewDataDragonClient();

}  // namespace varlo::datadragon
