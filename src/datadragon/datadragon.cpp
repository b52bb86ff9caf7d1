/*
 * Fetches the version list and champion lists by HTTP GET and decodes the bodies with the models'
 * readers. Requests share one path: get joins the base address and the path, and the callers wrap
 * a failure in a message of their own. The HTTP status is examined only when a caller of
 * GetChampionMapByKey asks for a complete list; otherwise the body alone decides.
 */
#include "datadragon/datadragon.hpp"

#include "platform/files.hpp"

namespace varlo::datadragon {
namespace {

platform::HttpSettings staticDataSettings() {
  platform::HttpSettings settings;
  settings.verifyCertificate = true;
  settings.useProxy = true;
  settings.maxRedirects = 10;
  return settings;
}

}  // namespace

// The HttpClient is held by shared pointer, so copies of this object send through the same one.
DataDragonClient::DataDragonClient(std::string baseUrl)
    : http(std::make_shared<platform::HttpClient>(staticDataSettings())),
      baseUrl_(std::move(baseUrl)) {
  // Request paths carry no leading slash, so the base must end in one. The empty test comes first
  // because back() needs a character.
  if (baseUrl_.empty() || baseUrl_.back() != '/') baseUrl_ += '/';
}

Result<platform::HttpResponse> DataDragonClient::get(const std::string& path) const {
  // A request that cannot be built is returned as an error without anything being sent.
  auto request = platform::newHttpRequest("GET", baseUrl_ + path);
  if (!request) return request.error();
  return http->send(*request);
}

Result<std::vector<Version>> DataDragonClient::GetVersions() const {
  auto reply = get("api/versions.json");
  if (!reply) return wrap("Unable to get version list from DataDragon: %s", reply.error());
  // The status is not examined: whatever came back is decoded.
  auto versions = models::ReadVersions(reply->body);
  if (!versions)
    return wrap("Unable to decode versions from DataDragon response: %s", versions.error());
  // An empty list is an error here, which is what lets GetMostRecentVersion take front() without a
  // test of its own.
  if (versions->empty()) return Error("No versions found");
  return versions;
}

Result<Version> DataDragonClient::GetMostRecentVersion() const {
  auto versions = GetVersions();
  if (!versions) return versions.error();
  return versions->front();
}

Result<platform::HttpResponse> DataDragonClient::getChampionList(
    const Version& clientVersion) const {
  // The version goes into the path unchanged: "14.1.1" gives
  // "cdn/14.1.1/data/en_US/champion.json".
  auto reply = get(fill("cdn/%s/data/en_US/champion.json", clientVersion));
  if (!reply) return wrap("Unable to get champion list from DataDragon: %s", reply.error());
  return reply;
}

Result<models::ChampionListUnformatted> DataDragonClient::GetUnformattedChampionList(
    const Version& clientVersion) const {
  auto reply = getChampionList(clientVersion);
  if (!reply) return reply.error();
  auto list = models::ReadChampionList(reply->body);
  if (!list)
    return wrap("Unable to parse champion list from GetChampionList response: %s", list.error());
  return list;
}

Result<ChampionMap> DataDragonClient::GetChampionMapByKey(const Version& clientVersion,
                                                          ListReply accepted) const {
  auto reply = getChampionList(clientVersion);
  if (!reply) return reply.error();
  // Tested before decoding, so that an error page is reported by its status text and not as a
  // parse failure.
  if (accepted == ListReply::completeOnly && reply->status != 200) {
    return Error(fill("Unable to get champion list from DataDragon: %s", reply->statusText));
  }
  // The same as building each entry of GetUnformattedChampionList's data, in one pass.
  auto table = models::ReadChampionTable(reply->body);
  if (!table)
    return wrap("Unable to parse champion list from GetChampionList response: %s", table.error());
  // A reply can have status 200 and decode well yet list nobody; a caller that wants a complete
  // list must not get that as a table.
  if (accepted == ListReply::completeOnly && table->empty()) {
    return Error("No champions found in the champion list");
  }
  return table;
}

std::string staticDataBaseUrl() {
  // A variable that is set but empty counts as unset. It is read at each call, but a client
  // already made keeps its address.
  auto configured = platform::environmentValue("VARLO_DATA_DRAGON_URL");
  return configured.empty() ? std::string(VARLO_DATA_DRAGON_DEFAULT_URL) : configured;
}

DataDragonClient NewDataDragonClient() {
  return DataDragonClient(staticDataBaseUrl());
}

}  // namespace varlo::datadragon
