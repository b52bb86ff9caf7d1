#pragma once

#include <string>
#include <vector>

#include "common/result.hpp"
#include "keybindings/keybindings.hpp"

namespace varlo::ui {

// The keys of the four abilities' plain casts, as /list shows them: "Q [q]  W [w]  E [e]  R [r]",
// a binding that is not set as "-".
Result<std::string> abilityKeys(const keybindings::KeyBindings& bindings);

// The 28 bindings of a section as /show shows them: a heading row (Q, W, E, R), then a row per
// way of casting with a column per ability, each column as wide as its widest text, and a line
// per key slot where a binding has two.
Result<std::vector<std::string>> bindingTable(const keybindings::GameEvents& bindings);
Result<std::vector<std::string>> bindingTable(const keybindings::WASDEvents& bindings);

}  // namespace varlo::ui
