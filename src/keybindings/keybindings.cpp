/*
 * Writes the bindings document in its plain and file forms and reads it back. The plain form
 * streams sections straight into a writer, while the file form builds a generic object first.
 * Reading input settings takes a second pass over the text, because the finished record cannot
 * show whether a section was there.
 */
#include "keybindings/keybindings.hpp"

#include "json/json.hpp"

namespace varlo::keybindings {

namespace {

constexpr json::Field<KeyBindings> kKeyBindingsFields[] = {
    json::field<&KeyBindings::GameEvents>("GameEvents"),
    json::field<&KeyBindings::WASD>("WASD"),
};

// The bindings of `casts` that are set, as an object's members in declaration order.
template <class Section>
Status writeSetBindings(json::Writer& writer, const AbilityCasts<Section>& casts) {
  writer.raw('{');
  bool first = true;
  for (const auto& field : jsonFields(&casts)) {
    // Each binding goes into a writer of its own first, so an empty one can be dropped before its
    // comma and key are in the output.
    json::Writer binding;
    field.write(binding, casts);
    Result<std::string> text = binding.finish();
    if (!text) return text.error();
    if (*text == R"("")") continue;
    // The comma depends on what was written, not on the field's position: if only Cast3 is set,
    // the result has one member and no comma.
    if (!first) writer.raw(',');
    first = false;
    writer.text(field.key);
    writer.raw(':');
    writer.raw(*text);
  }
  writer.raw('}');
  return {};
}

// Whether the first value of the text is an object with a `GameEvents` member (matched as the
// record reader matches it) whose value is an object.
bool holdsGameEventsObject(std::string_view document) {
  json::Parser p(document);
  if (!p.begin() || p.peek() != '{' || !p.enterObject()) return false;
  bool first = true;
  std::string_view key;
  while (p.nextMember(first, key)) {
    // A GameEvents member of another kind is skipped and the search goes on, so
    // {"GameEvents":null,"gameevents":{}} gives true.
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
  json::Writer writer;
  if (!omitEmpty) {
    writer.raw(R"({"GameEvents":)");
    json::writeFrom(writer, GameEvents);
    if (WASD.any()) {
      writer.raw(R"(,"WASD":)");
      // On failure the outer writer holds half an object, so the error must be returned here
      // without calling finish.
      if (Status written = writeSetBindings(writer, WASD); !written) return written.error();
    }
    writer.raw('}');
    return writer.finish();
  }

  Result<json::Object> bindings = GameEvents.ConvertToMap();
  if (!bindings) return bindings.error();
  Result<json::Object> wasd = WASD.ConvertToMap();
  if (!wasd) return wasd.error();
  json::Object document;
  // Set even when empty, unlike WASD, so a file with no bindings still reads {"GameEvents":{}}.
  document.set("GameEvents", std::move(*bindings));
  if (!wasd->empty()) document.set("WASD", std::move(*wasd));
  writer.object(document);
  return writer.finish();
}

Result<KeyBindings> ReadKeyBindings(std::string_view document, json::ReadMode mode) {
  return json::read<KeyBindings>(document, mode);
}

Result<KeyBindings> ReadInputSettings(std::string_view document) {
  Result<KeyBindings> bindings = ReadKeyBindings(document, json::ReadMode::Stream);
  // A missing section and an empty one give equal records, so the text itself is checked:
  // {"GameEvents":{}} passes, while {"message":"x"} fails.
  if (bindings && !holdsGameEventsObject(document)) {
    return Error("the input settings hold no GameEvents object");
  }
  return bindings;
}

}  // namespace varlo::keybindings
