#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "json/json.hpp"

namespace varlo::bench {

// The real champion list of the fixtures, in the compact form the service sends (about 157 KB).
inline std::string compactChampionList() {
  std::ifstream in(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json", std::ios::binary);
  std::ostringstream pretty;
  pretty << in.rdbuf();
  auto value = json::parse(pretty.str(), json::ReadMode::Strict);
  if (!value) {
    std::fprintf(stderr, "fixture does not read: %s\n", value.error().text().c_str());
    std::exit(1);
  }
  return *json::write(*value);
}

}  // namespace varlo::bench
