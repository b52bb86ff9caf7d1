#include "ui/key_tables.hpp"

#include <algorithm>
#include <array>

#include "ui/spelling.hpp"

namespace varlo::ui {
namespace {

constexpr std::array<const char*, 4> kAbilities = {"Q", "W", "E", "R"};

struct WayOfCasting {
  const char*
      variant;  // as in the bindings' keys: "evt<variant>Spell<slot>", "<variant>Spell<slot>"
  const char* heading;
};

constexpr std::array<WayOfCasting, 7> kWaysOfCasting = {{
    {"Cast", "cast"},
    {"NormalCast", "normal"},
    {"SelfCast", "self"},
    {"SmartCast", "quick"},
    {"SmartCastWithIndicator", "quick+indicator"},
    {"SmartPlusSelfCast", "quick+self"},
    {"SmartPlusSelfCastWithIndicator", "quick+self+indicator"},
}};

// The keys of one binding of a section whose keys begin with `prefix`, their strings decoded
// ("[Shift][<]"), or "-" when it is not set.
std::string keysOf(const json::Object& set, std::string_view prefix, const char* variant,
                   std::size_t slot) {
  const auto* value = set.find(std::string(prefix) + variant + "Spell" + std::to_string(slot + 1));
  return value ? value->asString() : "-";
}

std::size_t widthOf(const std::string& text) {
  return characters(text).size();
}

void appendPadded(std::string& line, const std::string& text, std::size_t width) {
  line += text;
  line.append(width - widthOf(text) + 2, ' ');
}

}  // namespace

Result<std::string> abilityKeys(const keybindings::KeyBindings& bindings) {
  auto set = bindings.GameEvents.ConvertToMap();
  if (!set) return set.error();
  std::string line;
  for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) {
    if (!line.empty()) line += "  ";
    line += std::string(kAbilities[slot]) + " " + keysOf(*set, "evt", "Cast", slot);
  }
  return line;
}

namespace {

Result<std::vector<std::string>> tableOf(const Result<json::Object>& set, std::string_view prefix) {
  if (!set) return set.error();
  std::array<std::array<std::string, kWaysOfCasting.size()>, kAbilities.size()> cells;
  std::array<std::size_t, kWaysOfCasting.size()> widths{};
  for (std::size_t way = 0; way < kWaysOfCasting.size(); ++way) {
    widths[way] = widthOf(kWaysOfCasting[way].heading);
    for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) {
      cells[slot][way] = keysOf(*set, prefix, kWaysOfCasting[way].variant, slot);
      widths[way] = std::max(widths[way], widthOf(cells[slot][way]));
    }
  }
  std::vector<std::string> rows;
  std::string heading = "   ";
  for (std::size_t way = 0; way < kWaysOfCasting.size(); ++way) {
    appendPadded(heading, kWaysOfCasting[way].heading, widths[way]);
  }
  rows.push_back(heading);
  for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) {
    std::string row = std::string(kAbilities[slot]) + "  ";
    for (std::size_t way = 0; way < kWaysOfCasting.size(); ++way) {
      appendPadded(row, cells[slot][way], widths[way]);
    }
    rows.push_back(row);
  }
  for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

}  // namespace

Result<std::vector<std::string>> bindingTable(const keybindings::GameEvents& bindings) {
  return tableOf(bindings.ConvertToMap(), "evt");
}

Result<std::vector<std::string>> bindingTable(const keybindings::WASDEvents& bindings) {
  return tableOf(bindings.ConvertToMap(), "");
}

}  // namespace varlo::ui
