// Time to read the compact champion list (about 157 KB) into a generic value.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "json/json.hpp"

namespace {

struct Figures {
  double best, median;
};

// The result of each round is released after its time is taken.
template <class Work>
Figures time(int rounds, Work work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    auto result = work();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!result) std::exit(1);
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

}  // namespace

int main() {
  using namespace varlo;
  const std::string compact = bench::compactChampionList();

  const Figures read = time(500, [&] { return json::parse(compact, json::ReadMode::Stream); });
  const Figures check = time(500, [&] { return json::validate(compact, json::ReadMode::Stream); });
  std::printf("compact champion list: %zu bytes\n", compact.size());
  std::printf("read into a generic value: %.3f ms (best %.3f ms, median of 500)\n", read.median,
              read.best);
  std::printf("check without building values: %.3f ms (best %.3f ms, median of 500)\n",
              check.median, check.best);
  return 0;
}
