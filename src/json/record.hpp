#pragma once

// Records described by field tables, and the readers and writers of every kind of field.
//
// A record type R gets a table of fields, found by argument-dependent lookup in R's namespace:
//
//   constexpr json::Field<Map> kMapFields[] = {
//       json::field<&Map::Description>("description"),
//       json::field<&Map::ID>("id"),
//   };
//   json::Fields<Map> jsonFields(const Map*) { return kMapFields; }
//
// Each field's readers and writer follow from its member's C++ type: std::string (text),
// std::int64_t (integer), double, bool, Value (any), Object, std::vector of any of these, another
// record, or a custom type with `UnmarshalJSON` and `MarshalJSON` that sees its raw JSON text.
// Fields are read from JSON text, or leniently from a generic value.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "json/parser.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace varlo::json {

// Reads generic values into fields by the lenient rules (see `readValueLenient`): a value that
// does not suit its field is skipped and leaves the field as it is. Custom types may refuse.
class ValueReader {
 public:
  void customFailed(const Error& error);
  Status result() const;

 private:
  std::optional<Error> custom_;
};

template <class R>
struct Field {
  std::string_view key;
  void (*read)(Parser&, R&);
  void (*write)(Writer&, const R&);
  void (*readValue)(ValueReader&, const Value&, R&);
};

template <class R>
using Fields = std::span<const Field<R>>;

template <class T>
concept Record = requires(const T* record) {
  { jsonFields(record) } -> std::convertible_to<Fields<T>>;
};

// A type that reads and writes its own JSON text.
template <class T>
concept Custom = requires(T& target, const T& source, std::string_view raw) {
  { target.UnmarshalJSON(raw) } -> std::same_as<Status>;
  { source.MarshalJSON() } -> std::same_as<Result<std::string>>;
};

void readInto(Parser& p, std::string& out);
void readInto(Parser& p, std::int64_t& out);
void readInto(Parser& p, double& out);
void readInto(Parser& p, bool& out);
void readInto(Parser& p, Value& out);
void readInto(Parser& p, Object& out);

void readInto(ValueReader& r, const Value& v, std::string& out);
void readInto(ValueReader& r, const Value& v, std::int64_t& out);
void readInto(ValueReader& r, const Value& v, double& out);
void readInto(ValueReader& r, const Value& v, bool& out);
void readInto(ValueReader& r, const Value& v, Value& out);
void readInto(ValueReader& r, const Value& v, Object& out);

void writeFrom(Writer& w, const std::string& in);
void writeFrom(Writer& w, std::int64_t in);
void writeFrom(Writer& w, double in);
void writeFrom(Writer& w, bool in);
void writeFrom(Writer& w, const Value& in);
void writeFrom(Writer& w, const Object& in);

// The field whose key is `key` exactly, else the one that equals it without regard to ASCII
// letter case; `hint` (where the last match was) makes members in table order quick to find.
template <class R>
const Field<R>* findField(Fields<R> fields, std::string_view key, std::size_t& hint);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

template <class T>
void readInto(Parser& p, std::vector<T>& out) {
  switch (p.peek()) {
    case 'n':
      p.readNull();
      return;
    case '[':
      break;
    default:
      return p.mismatch("array");
  }
  if (!p.enterArray()) return;
  out.clear();
  bool first = true;
  while (p.nextElement(first)) {
    T& element = out.emplace_back();
    // A null element stays empty.
    if (p.peek() == 'n') {
      p.readNull();
    } else {
      readInto(p, element);
    }
  }
}

template <Record R>
void readInto(Parser& p, R& out) {
  switch (p.peek()) {
    case 'n':
      p.readNull();
      return;
    case '{':
      break;
    default:
      return p.mismatch("object");
  }
  if (!p.enterObject()) return;
  const Fields<R> fields = jsonFields(static_cast<const R*>(nullptr));
  const std::string_view outerKey = p.key();
  std::size_t hint = 0;
  bool first = true;
  std::string_view key;
  // The fields met so far, by position; a lenient read notes any met twice (tables of more than
  // 64 fields are not followed, and count as irregular).
  std::uint64_t met = 0;
  while (p.nextMember(first, key)) {
    const Field<R>* field = findField(fields, key, hint);
    if (!field) {
      if (p.lenient()) p.noteIrregular();
      p.skipValue();
      continue;
    }
    if (p.lenient()) {
      const auto at = static_cast<std::size_t>(field - fields.data());
      const std::uint64_t bit = at < 64 ? std::uint64_t{1} << at : 0;
      if (field->key != key || (met & bit) || !bit) p.noteIrregular();
      met |= bit;
    }
    p.setKey(field->key);
    field->read(p, out);
  }
  p.setKey(outerKey);
}

template <Custom C>
void readInto(Parser& p, C& out) {
  // What a custom type makes of its raw text may hang on the text's layout.
  if (p.lenient()) p.noteIrregular();
  std::string_view raw;
  if (!p.skipValue(&raw)) return;
  if (Status status = out.UnmarshalJSON(raw); !status) p.customFailed(status.error());
}

template <class T>
void readInto(ValueReader& r, const Value& v, std::vector<T>& out) {
  if (v.kind() != Value::Kind::Array) return;
  out.clear();
  out.reserve(v.asArray().size());
  for (const Value& element : v.asArray()) readInto(r, element, out.emplace_back());
}

// The record's fields in byte order of their keys, made once.
template <Record R>
const std::vector<const Field<R>*>& fieldsInKeyOrder() {
  static const std::vector<const Field<R>*> ordered = [] {
    std::vector<const Field<R>*> fields;
    for (const Field<R>& field : jsonFields(static_cast<const R*>(nullptr))) {
      fields.push_back(&field);
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const Field<R>* a, const Field<R>* b) { return a->key < b->key; });
    return fields;
  }();
  return ordered;
}

template <Record R>
void readInto(ValueReader& r, const Value& v, R& out) {
  if (v.kind() != Value::Kind::Object) return;
  // Members come in byte order of their keys, so their exact matches turn up in one pass over
  // the fields in that order; only the others need a search without regard to letter case.
  const auto& ordered = fieldsInKeyOrder<R>();
  std::size_t next = 0;
  std::size_t hint = 0;
  for (const Member& member : v.asObject().members()) {
    int order = 1;
    while (next < ordered.size() && (order = ordered[next]->key.compare(member.key)) < 0) ++next;
    const Field<R>* field =
        order == 0 ? ordered[next] : findField(jsonFields(&out), member.key, hint);
    if (field) field->readValue(r, member.value, out);
  }
}

template <Custom C>
void readInto(ValueReader& r, const Value& v, C& out) {
  Writer writer;
  writer.value(v);
  Result<std::string> raw = writer.finish();
  if (!raw) return;
  if (Status status = out.UnmarshalJSON(*raw); !status) r.customFailed(status.error());
}

template <class T>
void writeFrom(Writer& w, const std::vector<T>& in) {
  w.raw('[');
  bool first = true;
  for (const T& element : in) {
    if (!first) w.raw(',');
    first = false;
    writeFrom(w, element);
  }
  w.raw(']');
}

template <Record R>
void writeFrom(Writer& w, const R& in) {
  w.raw('{');
  bool first = true;
  for (const Field<R>& field : jsonFields(&in)) {
    if (!first) w.raw(',');
    first = false;
    w.text(field.key);
    w.raw(':');
    field.write(w, in);
  }
  w.raw('}');
}

template <Custom C>
void writeFrom(Writer& w, const C& in) {
  Result<std::string> text = in.MarshalJSON();
  if (!text) return w.fail(text.error().text());
  w.custom(*text);
}

namespace detail {
template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};
}  // namespace detail

// One row of a field table: the member and its JSON key.
template <auto Member>
constexpr auto field(std::string_view key) {
  using R = typename detail::MemberOf<decltype(Member)>::Record;
  return Field<R>{
      key, [](Parser& p, R& r) { readInto(p, r.*Member); },
      [](Writer& w, const R& r) { writeFrom(w, r.*Member); },
      [](ValueReader& reader, const Value& v, R& r) { readInto(reader, v, r.*Member); }};
}

// Keys are short: a plain loop beats a call to memcmp.
inline bool sameKey(std::string_view fieldKey, std::string_view key) {
  if (fieldKey.size() != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (fieldKey[i] != key[i]) return false;
  }
  return true;
}

template <class R>
const Field<R>* findField(Fields<R> fields, std::string_view key, std::size_t& hint) {
  const std::size_t n = fields.size();
  for (std::size_t at = hint; at < n; ++at) {
    if (sameKey(fields[at].key, key)) {
      hint = at + 1;
      return &fields[at];
    }
  }
  for (std::size_t at = 0; at < hint && at < n; ++at) {
    if (sameKey(fields[at].key, key)) {
      hint = at + 1;
      return &fields[at];
    }
  }
  for (const Field<R>& field : fields) {
    if (equalsIgnoringAsciiCase(field.key, key)) return &field;
  }
  return nullptr;
}

// Reads the text into `out`, which should be freshly made. Null leaves it as it is.
template <class T>
Status read(std::string_view text, ReadMode mode, T& out) {
  Parser parser(text);
  if (parser.begin()) {
    readInto(parser, out);
    parser.finish(mode);
  }
  return parser.result();
}

template <class T>
Result<T> read(std::string_view text, ReadMode mode) {
  T out{};
  if (Status status = read(text, mode, out); !status) return status.error();
  return out;
}

// Reads the first value of the text, skipping members that do not suit their fields; a value
// that is not of the record's kind leaves the record empty. Numbers are taken as doubles, so an
// integer field takes any whole number within its range, however written. Only malformed text
// fails.
template <class T>
Result<T> readLenient(std::string_view text) {
  T out{};
  Parser parser(text, /*lenient=*/true);
  if (parser.begin()) {
    readInto(parser, out);
    parser.finish(ReadMode::Stream);
  }
  if (Status status = parser.result(); !status) return status.error();
  return out;
}

// What writing the value out and reading that text back would fail with: a number that has no
// JSON form (NaN, infinities), or nesting deeper than kMaxDepth.
Status checkReadsBack(const Value& value);

// Reads a generic value leniently into `out`, which should be freshly made, with the result
// that writing the value out and reading that text with `readLenient` would give. It fails only
// where that would: see `checkReadsBack`, or a custom type that refuses its value.
template <class T>
Status readValueLenient(const Value& value, T& out) {
  if (Status status = checkReadsBack(value); !status) return status;
  ValueReader reader;
  readInto(reader, value, out);
  return reader.result();
}

template <class T>
Result<std::string> write(const T& value) {
  Writer writer;
  writeFrom(writer, value);
  return writer.finish();
}

}  // namespace varlo::json
