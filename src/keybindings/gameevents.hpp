#pragma once

#include "common/result.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "keybindings/binding.hpp"

namespace varlo::keybindings {

// The 28 ability-cast bindings of one section of the client's input settings: seven cast
// variants for each of the four ability slots. `Section` tells the sections apart, whose keys
// differ (see the two field tables below).
template <class Section>
struct AbilityCasts {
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
  // Whether any binding is set.
  bool any() const;

  friend bool operator==(const AbilityCasts&, const AbilityCasts&) = default;
};

struct GameEventsSection;
struct WASDSection;

// The bindings of the section `GameEvents`, keyed "evtCastSpell1" and so on.
using GameEvents = AbilityCasts<GameEventsSection>;
// The bindings with which a player who moves with WASD casts, in the section `WASD`: keyed as in
// `GameEvents` without the leading "evt" ("CastSpell1").
using WASDEvents = AbilityCasts<WASDSection>;

json::Fields<GameEvents> jsonFields(const GameEvents*);
json::Fields<WASDEvents> jsonFields(const WASDEvents*);

extern template struct AbilityCasts<GameEventsSection>;
extern template struct AbilityCasts<WASDSection>;

}  // namespace varlo::keybindings
