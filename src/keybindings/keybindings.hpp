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
// hold it: the bindings of `GameEvents`, and those with which a player who moves with WASD casts.
// A file saved before WASD keys were kept has no `WASD`, and reads with none set.
struct KeyBindings {
  keybindings::GameEvents GameEvents;
  WASDEvents WASD;

  // The plain form or, with `omitEmpty`, the file form. The plain form holds all 28 bindings of
  // `GameEvents` in declaration order, then, when any is set, `WASD` with only the bindings that
  // are set, in declaration order: a WASD key is sent only when it was saved, and a record without
  // one leaves the client's WASD keys as they are. The file form holds only the bindings that are
  // set, keys in byte order, strings in one escaping, and `WASD` only when any is set.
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
