/*
 * Parses the text once and lets its shape decide: an array is only serialized again, while each
 * member of an object's "data" goes through one entry builder into a new array. Failures in either
 * shape leave as std::invalid_argument, so a caller needs a single handler.
 */
#include "champion_summary.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace varlo::sim {
namespace {

using Json = nlohmann::ordered_json;

Json entry(long long id, const std::string& name, const std::string& alias) {
  return Json{{"id", id},
              {"name", name},
              {"alias", alias},
              {"squarePortraitPath",
               "/lol-game-data/assets/v1/champion-icons/" + std::to_string(id) + ".png"},
              {"roles", Json::array()}};
}

}  // namespace

std::string championSummaryFrom(const std::string& list) {
  // With exceptions off, malformed text gives a discarded value, which is neither array nor object
  // and so reaches the throw below.
  Json document = Json::parse(list, nullptr, false);
  if (document.is_array()) return document.dump();
  if (!document.is_object() || !document.contains("data") || !document["data"].is_object()) {
    throw std::invalid_argument("expected a champion summary array or a champion list");
  }
  Json summary = Json::array({entry(-1, "None", "None")});
  // Held apart so that these entries follow all the regular ones, wherever their champions stand
  // in "data".
  Json modeEntries = Json::array();
  for (const auto& [id, champion] : document["data"].items()) {
    try {
      const long long key = std::stoll(champion.at("key").get<std::string>());
      const auto name = champion.at("name").get<std::string>();
      summary.push_back(entry(key, name, id));
      if (id == "Ahri") modeEntries.push_back(entry(kModeNumbers + key, name, "Jade_Ahri"));
      if (id == "MonkeyKing") {
        modeEntries.push_back(entry(kModeNumbers + key, name, "Jade_Wukong"));
      }
    } catch (const std::exception& error) {
      throw std::invalid_argument("champion " + id + " has no key or name: " + error.what());
    }
  }
  for (auto& modeEntry : modeEntries) summary.push_back(std::move(modeEntry));
  return summary.dump();
}

}  // namespace varlo::sim
