#include "keybindings/binding.hpp"

namespace varlo::keybindings {

namespace {

// Spelled out rather than through fill(): GCC 12 sees a false overlap in the inlined "%s"
// replacement here (-Wrestrict).
Error notInExpectedFormat(std::string_view raw) {
  std::string text = "Binding not in expected format: ";
  text.append(raw);
  return Error(std::move(text));
}

}  // namespace

Result<std::string> Binding::MarshalJSON() const {
  // The names already are JSON string text, so they go in unescaped.
  std::string text;
  text.push_back('"');
  for (const std::string& key : keys) {
    text.push_back('[');
    text.append(key);
    text.push_back(']');
  }
  text.push_back('"');
  return text;
}

Status Binding::UnmarshalJSON(std::string_view raw) {
  if (raw == "\"\"") return {};
  if (raw.size() < 4 || !raw.starts_with("\"[") || !raw.ends_with("]\"")) {
    return notInExpectedFormat(raw);
  }
  std::string_view inside = raw.substr(2, raw.size() - 4);
  std::vector<std::string> pieces;
  for (;;) {
    const auto cut = inside.find("][");
    pieces.emplace_back(inside.substr(0, cut));
    if (cut == std::string_view::npos) break;
    inside.remove_prefix(cut + 2);
  }
  keys = std::move(pieces);
  return {};
}

}  // namespace varlo::keybindings
