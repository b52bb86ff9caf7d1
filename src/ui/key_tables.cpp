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

// The key slots of one binding's keys, a line each: "[Ctrl][q],[Alt][Button 2]" is "[Ctrl][q],"
// and "[Alt][Button 2]". A slot ends at a comma after a "]" where a "[" follows, blanks allowed
// between; a comma at the end (a second slot cleared) stays with the slot before it.
std::vector<std::string> slotLines(const std::string& keys) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto at = keys.find("],"); at != std::string::npos; at = keys.find("],", at + 1)) {
    const auto next = keys.find_first_not_of(' ', at + 2);
    if (next == std::string::npos || keys[next] != '[') continue;
    lines.push_back(keys.substr(start, at + 2 - start));
    start = next;
  }
  lines.push_back(keys.substr(start));
  return lines;
}

// A row per way of casting and a column per ability, so that the table stays narrow: a console
// is often 80 columns wide. A binding of two slots takes two lines.
Result<std::vector<std::string>> tableOf(const Result<json::Object>& set, std::string_view prefix) {
  if (!set) return set.error();
  std::array<std::array<std::vector<std::string>, kAbilities.size()>, kWaysOfCasting.size()> cells;
  std::size_t headingWidth = 0;
  std::array<std::size_t, kAbilities.size()> widths{};
  for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) widths[slot] = 1;  // "Q"
  for (std::size_t way = 0; way < kWaysOfCasting.size(); ++way) {
    headingWidth = std::max(headingWidth, widthOf(kWaysOfCasting[way].heading));
    for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) {
      cells[way][slot] = slotLines(keysOf(*set, prefix, kWaysOfCasting[way].variant, slot));
      for (const auto& line : cells[way][slot])
        widths[slot] = std::max(widths[slot], widthOf(line));
    }
  }
  std::vector<std::string> rows;
  std::string heading;
  appendPadded(heading, "", headingWidth);
  for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) {
    appendPadded(heading, kAbilities[slot], widths[slot]);
  }
  rows.push_back(heading);
  for (std::size_t way = 0; way < kWaysOfCasting.size(); ++way) {
    std::size_t height = 1;
    for (const auto& cell : cells[way]) height = std::max(height, cell.size());
    for (std::size_t line = 0; line < height; ++line) {
      std::string row;
      appendPadded(row, line == 0 ? kWaysOfCasting[way].heading : "", headingWidth);
      for (std::size_t slot = 0; slot < kAbilities.size(); ++slot) {
        const auto& cell = cells[way][slot];
        appendPadded(row, line < cell.size() ? cell[line] : "", widths[slot]);
      }
      rows.push_back(row);
    }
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
