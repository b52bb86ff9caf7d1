#pragma once

#include <gtest/gtest.h>

#include <string>

#include "keybindings/keybindings.hpp"

// Records shared by the store's tests.
namespace varlo::settingsdb {

// The record a JSON document holds; a document that cannot be read fails the test.
inline keybindings::KeyBindings record(const std::string& document) {
  auto read = keybindings::ReadKeyBindings(document, json::ReadMode::Strict);
  EXPECT_TRUE(read) << document << ": " << read.error().text();
  return read ? *read : keybindings::KeyBindings{};
}

// Two records whose file forms differ in length, so that a torn file can be neither of them.
inline const std::string kShortForm = R"({"GameEvents":{"evtCastSpell1":"[q]"}})";
inline const std::string kLongForm =
    R"({"GameEvents":{"evtCastSpell1":"[Shift][q]","evtCastSpell2":"[w]","evtCastSpell3":"[e]",)"
    R"("evtCastSpell4":"[r]","evtSelfCastSpell1":"[Alt][q]","evtSmartCastSpell4":"[Ctrl][r]"}})";

}  // namespace varlo::settingsdb
