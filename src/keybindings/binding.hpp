#pragma once

#include <string>
#include <string_view>

#include "common/result.hpp"

namespace varlo::keybindings {

// One ability-cast binding as the game writes it: the text of its JSON string, held exactly as it
// arrived (escapes not decoded), so that it goes back byte for byte. The hotkey menu's two key
// slots are bracket groups separated by a comma, "[Ctrl][q],[Alt][Button 2]", with blanks around
// the comma allowed and a trailing comma where the second slot was cleared, "[Alt][q],"; an action
// never bound is the text "null". Empty text: nothing is bound.
struct Binding {
  std::string text;

  // Never fails; the writer checks the text when it takes it into a document.
  Result<std::string> MarshalJSON() const;
  // Takes the raw text of a member's value: a string that begins with "[" and ends with "]" or
  // ",", or is exactly "null". The empty string and JSON null set nothing.
  Status UnmarshalJSON(std::string_view raw);

  bool empty() const { return text.empty(); }

  friend bool operator==(const Binding&, const Binding&) = default;
};

}  // namespace varlo::keybindings
