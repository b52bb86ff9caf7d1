/*
 * Maps the 28 bindings of each section to their JSON keys and turns a section into a generic
 * object. One template builds both key tables, and the jsonFields overloads hand them to the JSON
 * code. ConvertToMap goes through text: it writes the section, parses the result and drops what is
 * unset. The explicit instantiations at the end provide the member definitions that the header
 * declares extern.
 */
#include "keybindings/gameevents.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "json/json.hpp"

namespace varlo::keybindings {

namespace {

using json::field;

// The 28 fields in declaration order, keyed as in `GameEvents` with the first `skip` characters
// of each key left out: 0 for `GameEvents`, 3 (the "evt") for `WASD`.
template <class R>
constexpr std::array<json::Field<R>, 28> abilityCastFields(std::size_t skip) {
  // With a skip of 3, "evtCastSpell1" becomes "CastSpell1". The shortened view still points into
  // the string literal, so it stays valid for the whole run.
  const auto key = [skip](std::string_view gameEventsKey) { return gameEventsKey.substr(skip); };
  return {{
      field<&R::Cast1>(key("evtCastSpell1")),
      field<&R::NormalCast1>(key("evtNormalCastSpell1")),
      field<&R::SelfCast1>(key("evtSelfCastSpell1")),
      field<&R::SmartCast1>(key("evtSmartCastSpell1")),
      field<&R::SmartCastWithIndicator1>(key("evtSmartCastWithIndicatorSpell1")),
      field<&R::SmartPlusSelfCast1>(key("evtSmartPlusSelfCastSpell1")),
      field<&R::SmartPlusSelfCastWithIndicator1>(key("evtSmartPlusSelfCastWithIndicatorSpell1")),
      field<&R::Cast2>(key("evtCastSpell2")),
      field<&R::NormalCast2>(key("evtNormalCastSpell2")),
      field<&R::SelfCast2>(key("evtSelfCastSpell2")),
      field<&R::SmartCast2>(key("evtSmartCastSpell2")),
      field<&R::SmartCastWithIndicator2>(key("evtSmartCastWithIndicatorSpell2")),
      field<&R::SmartPlusSelfCast2>(key("evtSmartPlusSelfCastSpell2")),
      field<&R::SmartPlusSelfCastWithIndicator2>(key("evtSmartPlusSelfCastWithIndicatorSpell2")),
      field<&R::Cast3>(key("evtCastSpell3")),
      field<&R::NormalCast3>(key("evtNormalCastSpell3")),
      field<&R::SelfCast3>(key("evtSelfCastSpell3")),
      field<&R::SmartCast3>(key("evtSmartCastSpell3")),
      field<&R::SmartCastWithIndicator3>(key("evtSmartCastWithIndicatorSpell3")),
      field<&R::SmartPlusSelfCast3>(key("evtSmartPlusSelfCastSpell3")),
      field<&R::SmartPlusSelfCastWithIndicator3>(key("evtSmartPlusSelfCastWithIndicatorSpell3")),
      field<&R::Cast4>(key("evtCastSpell4")),
      field<&R::NormalCast4>(key("evtNormalCastSpell4")),
      field<&R::SelfCast4>(key("evtSelfCastSpell4")),
      field<&R::SmartCast4>(key("evtSmartCastSpell4")),
      field<&R::SmartCastWithIndicator4>(key("evtSmartCastWithIndicatorSpell4")),
      field<&R::SmartPlusSelfCast4>(key("evtSmartPlusSelfCastSpell4")),
      field<&R::SmartPlusSelfCastWithIndicator4>(key("evtSmartPlusSelfCastWithIndicatorSpell4")),
  }};
}

// Being constexpr, the tables are built at compile time: a skip longer than a key stops the build
// instead of throwing std::out_of_range.
constexpr auto kGameEventsFields = abilityCastFields<GameEvents>(0);
constexpr auto kWASDFields = abilityCastFields<WASDEvents>(3);

}  // namespace

// The pointer only selects the overload by its type and is never read.
json::Fields<GameEvents> jsonFields(const GameEvents*) {
  return kGameEventsFields;
}

json::Fields<WASDEvents> jsonFields(const WASDEvents*) {
  return kWASDFields;
}

template <class Section>
Result<json::Object> AbilityCasts<Section>::ConvertToMap() const {
  // Binding text is held with its escapes undecoded and is written between quotes as it stands, so
  // it is the parse below that decodes it.
  Result<std::string> plain = json::write(*this);
  if (!plain) return plain.error();
  Result<json::Value> generic = json::parse(*plain, json::ReadMode::Strict);
  if (!generic) return generic.error();
  json::Object bindings = std::move(generic->asObject());
  // An unset binding arrives here as an empty string. The kind is tested before asString, which
  // throws for a value of another kind. A binding whose text is "null" is a four-letter string,
  // not JSON null, so it stays.
  bindings.eraseIf([](const std::string&, const json::Value& value) {
    return value.isNull() ||
           (value.kind() == json::Value::Kind::String && value.asString().empty());
  });
  return bindings;
}

template <class Section>
bool AbilityCasts<Section>::any() const {
  // Compares all bindings with a default-made section, so a single binding with the text "null"
  // already counts as set.
  return *this != AbilityCasts{};
}

// The template members are defined in this file only, so a further section type needs its own
// instantiation here as well as a field table.
template struct AbilityCasts<GameEventsSection>;
template struct AbilityCasts<WASDSection>;

}  // namespace varlo::keybindings
