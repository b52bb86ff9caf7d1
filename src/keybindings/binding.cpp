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

// The content of a JSON string as the game writes a binding.
bool asTheGameWritesIt(std::string_view content) {
  if (content == "null") return true;
  return content.size() >= 2 && content.front() == '[' &&
         (content.back() == ']' || content.back() == ',');
}

}  // namespace

Result<std::string> Binding::MarshalJSON() const {
  // The text already is JSON string text, so it goes in unescaped.
  std::string json;
  json.reserve(text.size() + 2);
  json.push_back('"');
  json.append(text);
  json.push_back('"');
  return json;
}

Status Binding::UnmarshalJSON(std::string_view raw) {
  if (raw == "\"\"" || raw == "null") return {};
  // The reader hands over one whole JSON value: one that begins and ends with a double quote is a
  // string.
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"' ||
      !asTheGameWritesIt(raw.substr(1, raw.size() - 2))) {
    return notInExpectedFormat(raw);
  }
  text = raw.substr(1, raw.size() - 2);
  return {};
}

}  // namespace varlo::keybindings
