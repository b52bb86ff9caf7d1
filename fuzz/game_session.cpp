// The session reply's record reader: any bytes give a record or an error, and a record's phase
// code is one of the known codes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/game.hpp"
#include "json/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  auto game = varlo::game::ReadGame(body);
  if (!game.ok()) return 0;
  // A reply that reads as a record is well-formed JSON.
  if (!varlo::json::validate(body, varlo::json::ReadMode::Stream).ok()) std::abort();
  const auto phase = varlo::game::GetPhase(*game);
  if (phase < varlo::game::Phase_UNKNOWN || phase > varlo::game::Phase_READY_CHECK) std::abort();
  return 0;
}
