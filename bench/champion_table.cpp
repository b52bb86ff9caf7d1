// Time to read the compact champion list and build the champion table keyed by champion number.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "datadragon/models/champions.hpp"
#include "json/json.hpp"

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

int main() {
  using namespace varlo;
  using datadragon::models::Champion;
  const std::string pretty = readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json");
  auto value = json::parse(pretty, json::ReadMode::Strict);
  if (!value) {
    std::fprintf(stderr, "fixture does not read: %s\n", value.error().text().c_str());
    return 1;
  }
  const std::string compact = *json::write(*value);

  std::vector<double> times;
  std::size_t champions = 0;
  for (int i = 0; i < 500; ++i) {
    auto start = std::chrono::steady_clock::now();
    auto list = datadragon::models::ReadChampionList(compact);
    if (!list) return 1;
    std::unordered_map<std::string, Champion> table;
    for (const json::Member& entry : list->Data.members()) {
      Champion champion = datadragon::models::BuildChampion(entry.value);
      std::string key = champion.Key;
      table.insert_or_assign(std::move(key), std::move(champion));
    }
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
    champions = table.size();
  }
  std::sort(times.begin(), times.end());
  std::printf("champion table of %zu champions from %zu bytes: %.3f ms (median of 500)\n",
              champions, compact.size(), times[times.size() / 2]);
  return 0;
}
