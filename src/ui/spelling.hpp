#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varlo::ui {

// The characters of UTF-8 text; a byte that starts no valid sequence counts as one U+FFFD.
std::u32string characters(std::string_view utf8);

// What each kind of edit costs: inserting, deleting or replacing a character, and swapping two
// neighbours.
struct EditCosts {
  std::size_t change = 1;
  std::size_t swap = 1;
};

// The least cost of edits that turn `a` into `b`, no character being edited twice (with the
// default costs, the optimal string alignment distance: the number of edits).
std::size_t editDistance(std::u32string_view a, std::u32string_view b, EditCosts costs = {});

}  // namespace varlo::ui
