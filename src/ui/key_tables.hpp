#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "keybindings/keybindings.hpp"

namespace varlo::ui {

// The keys of the four abilities' plain casts, as /list shows them: "Q [q]  W [w]  E [e]  R [r]",
// a binding that is not set as "-".
Result<std::string> abilityKeys(const keybindings::KeyBindings& bindings);

// The 28 bindings of a section as /show shows them: a heading row, then a row per ability (Q, W,
// E, R) with a column per way of casting, each column as wide as its widest text.
Result<std::vector<std::string>> bindingTable(const keybindings::GameEvents& bindings);
Result<std::vector<std::string>> bindingTable(const keybindings::WASDEvents& bindings);

}  // namespace varlo::ui
