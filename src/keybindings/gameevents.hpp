#pragma once

#include "common/result.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "keybindings/binding.hpp"

namespace varlo::keybindings {

// The 28 ability-cast bindings: seven cast variants for each of the four ability slots.
struct GameEvents {
  Binding Cast1;
  Binding NormalCast1;
  Binding SelfCast1;
  Binding SmartCast1;
  Binding SmartCastWithIndicator1;
  Binding SmartPlusSelfCast1;
  Binding SmartPlusSelfCastWithIndicator1;
  Binding Cast2;
  Binding NormalCast2;
  Binding SelfCast2;
  Binding SmartCast2;
  Binding SmartCastWithIndicator2;
  Binding SmartPlusSelfCast2;
  Binding SmartPlusSelfCastWithIndicator2;
  Binding Cast3;
  Binding NormalCast3;
  Binding SelfCast3;
  Binding SmartCast3;
  Binding SmartCastWithIndicator3;
  Binding SmartPlusSelfCast3;
  Binding SmartPlusSelfCastWithIndicator3;
  Binding Cast4;
  Binding NormalCast4;
  Binding SelfCast4;
  Binding SmartCast4;
  Binding SmartCastWithIndicator4;
  Binding SmartPlusSelfCast4;
  Binding SmartPlusSelfCastWithIndicator4;

  // The non-empty bindings as a generic object, their strings decoded.
  Result<json::Object> ConvertToMap() const;

  friend bool operator==(const GameEvents&, const GameEvents&) = default;
};

json::Fields<GameEvents> jsonFields(const GameEvents*);

}  // namespace varlo::keybindings
