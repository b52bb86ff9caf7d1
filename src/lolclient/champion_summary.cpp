/*
 * Parses the body into a value tree, then copies the usable elements into a list in their order.
 * Dropped elements raise no error, so an array without a usable one gives an empty list, not a
 * failure.
 */
#include "lolclient/champion_summary.hpp"

#include "json/json.hpp"
#include "json/numbers.hpp"

namespace varlo::lolclient {

Result<std::vector<LocalizedChampion>> ReadChampionSummary(std::string_view body) {
  auto document = json::parse(body, json::ReadMode::Stream);
  if (!document) return document.error();
  if (document->kind() != json::Value::Kind::Array) {
    return Error("the champion summary is not an array");
  }
  std::vector<LocalizedChampion> champions;
  for (const auto& element : document->asArray()) {
    if (element.kind() != json::Value::Kind::Object) continue;
    const auto* id = element.asObject().find("id");
    const auto* name = element.asObject().find("name");
    LocalizedChampion champion;
    if (!id || id->kind() != json::Value::Kind::Number ||
        !json::wholeToInt64(id->asNumber(), champion.id)) {
      continue;
    }
    // The id is already stored by now, but `champion` belongs to this pass alone and is discarded
    // with it.
    if (!name || name->kind() != json::Value::Kind::String) continue;
    champion.name = name->asString();
    champions.push_back(std::move(champion));
  }
  return champions;
}

}  // namespace varlo::lolclient
