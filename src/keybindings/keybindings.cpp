/*
 * Writes the bindings document as JSON and reads it back through one field table. The file form
 * starts from the plain form and swaps in the map of non-empty bindings. Reading the input
 * settings goes over the text twice, because the finished record alone does not tell a missing
 * GameEvents object from an empty one.
 */
#include "keybindings/keybindings.hpp"

#include "json/json.hpp"

namespace varlo::keybindings {

namespace {

constexpr json::Field<KeyBindings> kKeyBindingsFields[] = {
    json::field<&KeyBindings::GameEvents>("GameEvents"),
};

// Whether the first value of the text is an object with a `GameEvents` member (matched as the
// record reader matches it) whose value is an object.
bool holdsGameEventsObject(std::string_view document) {
  json::Parser p(document);
  if (!p.begin() || p.peek() != '{' || !p.enterObject()) return false;
  bool first = true;
  std::string_view key;
  while (p.nextMember(first, key)) {
    // A matching key whose value is not an object does not end the search: for
    // {"GameEvents":null,"gameevents":{}} the null is skipped and the second member gives true.
    if (json::equalsIgnoringAsciiCase(key, "GameEvents") && p.peek() == '{') return true;
    if (!p.skipValue()) return false;
  }
  return false;
}

}  // namespace

json::Fields<KeyBindings> jsonFields(const KeyBindings*) {
  return kKeyBindingsFields;
}

Result<std::string> KeyBindings::MarshalJSON(bool omitEmpty) const {
  if (!omitEmpty) return json::write(*this);

  Result<json::Object> bindings = GameEvents.ConvertToMap();
  if (!bindings) return bindings.error();
  Result<std::string> plain = json::write(*this);
  if (!plain) return plain.error();
  Result<json::Value> document = json::parse(*plain, json::ReadMode::Strict);
  if (!document) return document.error();
  // Replaces the member that the plain form already wrote, so the document around it stays as the
  // record writer made it.
  document->asObject().set("GameEvents", std::move(*bindings));
  return json::write(*document);
}

Result<KeyBindings> ReadKeyBindings(std::string_view document, json::ReadMode mode) {
  return json::read<KeyBindings>(document, mode);
}

Result<KeyBindings> ReadInputSettings(std::string_view document) {
  Result<KeyBindings> bindings = ReadKeyBindings(document, json::ReadMode::Stream);
  if (bindings && !holdsGameEventsObject(document)) {
    return Error("the input settings hold no GameEvents object");
  }
  return bindings;
}

}  // namespace varlo::keybindings
