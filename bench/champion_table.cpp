// Time to read the compact champion list and build the champion table keyed by champion number.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "datadragon/models/champions.hpp"
#include "fixture.hpp"
#include "json/json.hpp"

namespace {

using varlo::datadragon::models::Champion;
using varlo::datadragon::models::ChampionListUnformatted;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
  std::vector<double> times;
  void add(double ms) { times.push_back(ms); }
  // Sorts the samples in place, so their round order is lost, and needs at least one of them. The
  // median is the element at half the count: of 500 samples it is times[250], the upper of the two
  // middle ones.
  void print(const char* what) {
    std::sort(times.begin(), times.end());
    std::printf("%s: %.3f ms (best %.3f ms, median of %zu)\n", what, times[times.size() / 2],
                times.front(), times.size());
  }
};

}  // namespace

int main() {
  using namespace varlo;
  const std::string compact = bench::compactChampionList();

  // The champion table as GetChampionMapByKey reads it, in one pass.
  Figures total;
  std::size_t champions = 0;
  for (int i = 0; i < 500; ++i) {
    const auto start = Clock::now();
    Result<datadragon::models::ChampionTable> table =
        datadragon::models::ReadChampionTable(compact);
    // The time is taken before the result is tested and before the table is destroyed at the end
    // of the round, so neither counts.
    total.add(millisecondsSince(start));
    if (!table) return 1;
    champions = table->size();
  }

  // The generic route, which the one pass falls back to for lists out of the ordinary.
  Figures generic, reading, building;
  for (int i = 0; i < 500; ++i) {
    const auto start = Clock::now();
    Result<ChampionListUnformatted> list = datadragon::models::ReadChampionList(compact);
    if (!list) return 1;
    // Reading and the whole route share one start: this figure stops after the read, the generic
    // one after the build. Each printed line takes its own median, so the two parts need not add
    // up exactly to the whole.
    const double read = millisecondsSince(start);
    const auto buildStart = Clock::now();
    std::unordered_map<std::string, Champion> table;
    for (const json::Member& entry : list->Data.members()) {
      Champion champion = datadragon::models::BuildChampion(entry.value);
      // The key is copied out because the record that holds it is moved away in the same call. Of
      // two entries with the same key, the later one stays.
      std::string key = champion.Key;
      table.insert_or_assign(std::move(key), std::move(champion));
    }
    building.add(millisecondsSince(buildStart));
    generic.add(millisecondsSince(start));
    reading.add(read);
  }
  std::printf("champion table of %zu champions from %zu bytes of compact JSON\n", champions,
              compact.size());
  total.print("reading and building");
  generic.print("by the generic route");
  reading.print("  reading the list");
  building.print("  building the table");
  return 0;
}
