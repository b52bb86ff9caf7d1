#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace varlo::keybindings {

// One ability-cast binding: its key names in order, each held as the JSON string text in which
// it arrived (escapes not decoded). The JSON form is one string of bracketed names: "[Shift][q]".
struct Binding {
  std::vector<std::string> keys;

  // Never fails; the writer checks the text when it takes it into a document.
  Result<std::string> MarshalJSON() const;
  // Takes the raw text of a member's value. The empty string sets nothing.
  Status UnmarshalJSON(std::string_view raw);

  friend bool operator==(const Binding&, const Binding&) = default;
};

}  // namespace varlo::keybindings
