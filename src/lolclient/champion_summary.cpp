#include "lolclient/champion_summary.hpp"

#include <cmath>

#include "json/json.hpp"

namespace varlo::lolclient {
namespace {

// Numbers are read as doubles: only whole ones well inside the 64-bit range are champion numbers.
bool wholeNumber(const json::Value& value, std::int64_t& out) {
  if (value.kind() != json::Value::Kind::Number) return false;
  const double number = value.asNumber();
  constexpr double kLimit = 9007199254740992.0;  // 2^53: every whole double below is exact
  if (!(std::fabs(number) < kLimit) || std::trunc(number) != number) return false;
  out = static_cast<std::int64_t>(number);
  return true;
}

}  // namespace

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
    if (!id || !wholeNumber(*id, champion.id)) continue;
    if (!name || name->kind() != json::Value::Kind::String) continue;
    champion.name = name->asString();
    champions.push_back(std::move(champion));
  }
  return champions;
}

}  // namespace varlo::lolclient
