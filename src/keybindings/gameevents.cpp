/*
 * Ties the members of `GameEvents` to their JSON keys and turns such a record into a generic
 * object holding just the bindings that are set. The table drives both reading and writing through
 * the record templates, which reach it by way of `jsonFields`. The conversion goes through JSON
 * text, so each member is written by its own type's rules before the result is filtered.
 */
#include "keybindings/gameevents.hpp"

#include "json/json.hpp"

namespace varlo::keybindings {

namespace {

using json::field;

// The row order is the order in which members are written, and input in the same order is matched
// fastest. Lenient reads track repeated keys for the first 64 rows only; there are 28 here.
constexpr json::Field<GameEvents> kGameEventsFields[] = {
    field<&GameEvents::Cast1>("evtCastSpell1"),
    field<&GameEvents::NormalCast1>("evtNormalCastSpell1"),
    field<&GameEvents::SelfCast1>("evtSelfCastSpell1"),
    field<&GameEvents::SmartCast1>("evtSmartCastSpell1"),
    field<&GameEvents::SmartCastWithIndicator1>("evtSmartCastWithIndicatorSpell1"),
    field<&GameEvents::SmartPlusSelfCast1>("evtSmartPlusSelfCastSpell1"),
    field<&GameEvents::SmartPlusSelfCastWithIndicator1>("evtSmartPlusSelfCastWithIndicatorSpell1"),
    field<&GameEvents::Cast2>("evtCastSpell2"),
    field<&GameEvents::NormalCast2>("evtNormalCastSpell2"),
    field<&GameEvents::SelfCast2>("evtSelfCastSpell2"),
    field<&GameEvents::SmartCast2>("evtSmartCastSpell2"),
    field<&GameEvents::SmartCastWithIndicator2>("evtSmartCastWithIndicatorSpell2"),
    field<&GameEvents::SmartPlusSelfCast2>("evtSmartPlusSelfCastSpell2"),
    field<&GameEvents::SmartPlusSelfCastWithIndicator2>("evtSmartPlusSelfCastWithIndicatorSpell2"),
    field<&GameEvents::Cast3>("evtCastSpell3"),
    field<&GameEvents::NormalCast3>("evtNormalCastSpell3"),
    field<&GameEvents::SelfCast3>("evtSelfCastSpell3"),
    field<&GameEvents::SmartCast3>("evtSmartCastSpell3"),
    field<&GameEvents::SmartCastWithIndicator3>("evtSmartCastWithIndicatorSpell3"),
    field<&GameEvents::SmartPlusSelfCast3>("evtSmartPlusSelfCastSpell3"),
    field<&GameEvents::SmartPlusSelfCastWithIndicator3>("evtSmartPlusSelfCastWithIndicatorSpell3"),
    field<&GameEvents::Cast4>("evtCastSpell4"),
    field<&GameEvents::NormalCast4>("evtNormalCastSpell4"),
    field<&GameEvents::SelfCast4>("evtSelfCastSpell4"),
    field<&GameEvents::SmartCast4>("evtSmartCastSpell4"),
    field<&GameEvents::SmartCastWithIndicator4>("evtSmartCastWithIndicatorSpell4"),
    field<&GameEvents::SmartPlusSelfCast4>("evtSmartPlusSelfCastSpell4"),
    field<&GameEvents::SmartPlusSelfCastWithIndicator4>("evtSmartPlusSelfCastWithIndicatorSpell4"),
};

}  // namespace

// The argument serves only to pick the overload, and readers pass a null pointer, so it must not
// be dereferenced. The span stays valid because the table has static storage.
json::Fields<GameEvents> jsonFields(const GameEvents*) {
  return kGameEventsFields;
}

Result<json::Object> GameEvents::ConvertToMap() const {
  Result<std::string> plain = json::write(*this);
  if (!plain) return plain.error();
  Result<json::Value> generic = json::parse(*plain, json::ReadMode::Strict);
  if (!generic) return generic.error();
  // A record is written as an object even when its members are empty, so `asObject` finds the kind
  // it needs.
  json::Object bindings = std::move(generic->asObject());
  // A `Binding` without keys is written as "" and so is dropped here, while one holding q arrives
  // as "[q]" and stays.
  bindings.eraseIf([](const std::string&, const json::Value& value) {
    return value.isNull() ||
           (value.kind() == json::Value::Kind::String && value.asString().empty());
  });
  return bindings;
}

}  // namespace varlo::keybindings
