#include "keybindings/keybindings.hpp"

#include "json/json.hpp"

namespace varlo::keybindings {

namespace {

constexpr json::Field<KeyBindings> kKeyBindingsFields[] = {
    json::field<&KeyBindings::GameEvents>("GameEvents"),
};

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
  document->asObject().set("GameEvents", std::move(*bindings));
  return json::write(*document);
}

Result<KeyBindings> ReadKeyBindings(std::string_view document, json::ReadMode mode) {
  return json::read<KeyBindings>(document, mode);
}

}  // namespace varlo::keybindings
