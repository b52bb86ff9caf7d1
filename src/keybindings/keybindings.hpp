#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"
#include "json/parser.hpp"
#include "json/record.hpp"
#include "keybindings/binding.hpp"
#include "keybindings/gameevents.hpp"

namespace varlo::keybindings {

// The ability-cast bindings document, as the client's input settings and the settings files
// hold it.
struct KeyBindings {
  keybindings::GameEvents GameEvents;

  // The plain form (all 28 bindings in declaration order) or, with `omitEmpty`, the file form
  // (only non-empty bindings, keys in byte order, strings in one escaping).
  Result<std::string> MarshalJSON(bool omitEmpty) const;

  friend bool operator==(const KeyBindings&, const KeyBindings&) = default;
};

json::Fields<KeyBindings> jsonFields(const KeyBindings*);

// Reads the client's input settings (Stream) or a settings file (Strict). Fails with the reader's
// own error, or "Binding not in expected format: %s" with the raw value of a bad binding.
Result<KeyBindings> ReadKeyBindings(std::string_view document, json::ReadMode mode);

// Reads the client's input settings, which must hold a `GameEvents` object: an error reply (an
// object without one) fails instead of giving a record whose bindings are all empty.
Result<KeyBindings> ReadInputSettings(std::string_view document);

}  // namespace varlo::keybindings
