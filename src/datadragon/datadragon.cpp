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

DataDragonClient::DataDragonClient(std::string baseUrl)
    : http(std::make_shared<platform::HttpClient>(staticDataSettings())),
      baseUrl_(std::move(baseUrl)) {
  if (baseUrl_.empty() || baseUrl_.back() != '/') baseUrl_ += '/';
}

Result<std::string> DataDragonClient::get(const std::string& path) const {
  auto request = platform::newHttpRequest("GET", baseUrl_ + path);
  if (!request) return request.error();
  auto response = http->send(*request);
  if (!response) return response.error();
  return std::move(response->body);  // the status is not examined: whatever came back is decoded
}

Result<std::vector<Version>> DataDragonClient::GetVersions() const {
  auto body = get("api/versions.json");
  if (!body) return wrap("Unable to get version list from DataDragon: %s", body.error());
  auto versions = models::ReadVersions(*body);
  if (!versions)
    return wrap("Unable to decode versions from DataDragon response: %s", versions.error());
  if (versions->empty()) return Error("No versions found");
  return versions;
}

Result<Version> DataDragonClient::GetMostRecentVersion() const {
  auto versions = GetVersions();
  if (!versions) return versions.error();
  return versions->front();
}

Result<std::string> DataDragonClient::getChampionList(const Version& clientVersion) const {
  auto body = get(fill("cdn/%s/data/en_US/champion.json", clientVersion));
  if (!body) return wrap("Unable to get champion list from DataDragon: %s", body.error());
  return body;
}

Result<models::ChampionListUnformatted> DataDragonClient::GetUnformattedChampionList(
    const Version& clientVersion) const {
  auto body = getChampionList(clientVersion);
  if (!body) return body.error();
  auto list = models::ReadChampionList(*body);
  if (!list)
    return wrap("Unable to parse champion list from GetChampionList response: %s", list.error());
  return list;
}

Result<ChampionMap> DataDragonClient::GetChampionMapByKey(const Version& clientVersion) const {
  // The same as building each entry of GetUnformattedChampionList's data, in one pass.
  auto body = getChampionList(clientVersion);
  if (!body) return body.error();
  auto table = models::ReadChampionTable(*body);
  if (!table)
    return wrap("Unable to parse champion list from GetChampionList response: %s", table.error());
  return table;
}

std::string staticDataBaseUrl() {
  auto configured = platform::environmentValue("VARLO_DATA_DRAGON_URL");
  return configured.empty() ? std::string(VARLO_DATA_DRAGON_DEFAULT_URL) : configured;
}

DataDragonClient NewDataDragonClient() {
  return DataDragonClient(staticDataBaseUrl());
}

}  // namespace varlo::datadragon
