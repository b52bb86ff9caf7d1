/*
 * Fills fields from JSON text through a Parser, or from a built Value through a ValueReader, and
 * hands fields to a Writer. The text overloads choose by the byte that `peek` gives and report a
 * value of the wrong kind to the parser, which skips it; the ValueReader overloads ignore one
 * silently. Either way null leaves a typed field as it was, while a Value field takes it.
 */
#include "json/record.hpp"

#include <algorithm>
#include <cmath>

#include "common/utf8.hpp"
#include "json/numbers.hpp"

namespace varlo::json {

namespace {

bool startsNumber(char c) {
  return c == '-' || (c >= '0' && c <= '9');
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The nesting depth of arrays and objects in the value; `finite` turns false at NaN or infinity.
int depthOf(const Value& v, bool& finite) {
  int deepest = 0;
  switch (v.kind()) {
    case Value::Kind::Number:
      if (!std::isfinite(v.asNumber())) finite = false;
      return 0;
    case Value::Kind::Array:
      for (const Value& element : v.asArray()) {
        deepest = std::max(deepest, depthOf(element, finite));
      }
      // Counts levels as the Parser does when it enters them: [] is 1 and [[1]] is 2.
      return deepest + 1;
    case Value::Kind::Object:
      for (const Member& member : v.asObject().members()) {
        deepest = std::max(deepest, depthOf(member.value, finite));
      }
      return deepest + 1;
    default:
      return 0;
  }
}

// A copy of the value as its written text reads back: texts repaired, keys ordered anew.
Result<Value> readBack(const Value& v) {
  Result<std::string> text = write(v);
  if (!text) return text.error();
  return read<Value>(*text, ReadMode::Strict);
}

}  // namespace

void ValueReader::customFailed(const Error& error) {
  if (!custom_) custom_ = error;
}

Status ValueReader::result() const {
  if (custom_) return *custom_;
  return {};
}

Status checkReadsBack(const Value& value) {
  bool finite = true;
  const int depth = depthOf(value, finite);
  if (!finite) return Error("json: unsupported value: NaN or infinity");
  // Depth 512 still passes, as it does in the Parser, which refuses the 513th level.
  if (depth > kMaxDepth) return Error("json: exceeded the nesting depth of 512");
  return {};
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded; other bytes, including those of multi-byte UTF-8 sequences, must be
    // equal.
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

void readInto(Parser& p, std::string& out) {
  switch (p.peek()) {
    case '"':
      p.readString(out);
      return;
    case 'n':
      p.readNull();
      return;
    default:
      // At the end of the text `peek` gives 0 and lands here too; `mismatch` then records a syntax
      // error, as there is no value to skip.
      p.mismatch("string");
  }
}

void readInto(Parser& p, std::int64_t& out) {
  const char c = p.peek();
  if (c == 'n') {
    p.readNull();
    return;
  }
  if (!startsNumber(c)) return p.mismatch("int64");
  std::string_view literal;
  if (!p.readNumber(literal)) return;
  std::int64_t number = 0;
  if (!p.lenient()) {
    // Takes integer literals only: 17.0 and 1e3 are mismatches here, while the lenient path below
    // reads them as 17 and 1000.
    if (toInt64(literal, number)) {
      out = number;
    } else {
      p.mismatchNumber(literal, "int64");
    }
    return;
  }
  // Lenient reading takes a number as a double, as a generic value holds it, and skips it when
  // it is not whole or lies beyond the signed 64-bit range.
  double held = 0;
  // A literal beyond a double's range, such as 1e999, marks the read as irregular; 2.5 or 1e19 is
  // dropped below without a mark. Integers above 2^53 may be rounded: 9007199254740993 gives
  // 9007199254740992.
  if (!toDouble(literal, held)) return p.mismatchNumber(literal, "int64");
  if (wholeToInt64(held, number)) out = number;
}

void readInto(Parser& p, double& out) {
  const char c = p.peek();
  if (c == 'n') {
    p.readNull();
    return;
  }
  if (!startsNumber(c)) return p.mismatch("float64");
  std::string_view literal;
  if (!p.readNumber(literal)) return;
  double number = 0;
  if (toDouble(literal, number)) {
    out = number;
  } else {
    p.mismatchNumber(literal, "float64");
  }
}

void readInto(Parser& p, bool& out) {
  switch (p.peek()) {
    case 't':
    case 'f':
      p.readBool(out);
      return;
    case 'n':
      p.readNull();
      return;
    default:
      p.mismatch("bool");
  }
}

void readInto(Parser& p, Value& out) {
  // Null is stored like any other value. After a syntax error the old content is gone, because
  // `readValue` assigns before it tests for failure.
  p.readValue(out);
}

void readInto(Parser& p, Object& out) {
  switch (p.peek()) {
    case '{': {
      Value value;
      // The value began with '{', so a successful read holds an object. The local keeps `out`
      // unchanged when the text breaks off.
      if (p.readValue(value)) out = std::move(value.asObject());
      return;
    }
    case 'n':
      p.readNull();
      return;
    default:
      p.mismatch("object");
  }
}

void readInto(ValueReader&, const Value& v, std::string& out) {
  if (v.kind() == Value::Kind::String) utf8::assignRepaired(v.asString(), out);
}

void readInto(ValueReader&, const Value& v, std::int64_t& out) {
  // A number that is not whole or is out of range leaves `out` as it was.
  if (v.kind() == Value::Kind::Number) wholeToInt64(v.asNumber(), out);
}

void readInto(ValueReader&, const Value& v, double& out) {
  if (v.kind() == Value::Kind::Number) out = v.asNumber();
}

void readInto(ValueReader&, const Value& v, bool& out) {
  if (v.kind() == Value::Kind::Bool) out = v.asBool();
}

void readInto(ValueReader&, const Value& v, Value& out) {
  // If writing or rereading fails, `out` keeps its content and the ValueReader is told nothing.
  if (Result<Value> copy = readBack(v)) out = std::move(*copy);
}

void readInto(ValueReader&, const Value& v, Object& out) {
  if (v.kind() != Value::Kind::Object) return;
  if (Result<Value> copy = readBack(v)) out = std::move(copy->asObject());
}

void writeFrom(Writer& w, const std::string& in) {
  w.text(in);
}
void writeFrom(Writer& w, std::int64_t in) {
  w.integer(in);
}
void writeFrom(Writer& w, double in) {
  w.number(in);
}
void writeFrom(Writer& w, bool in) {
  w.boolean(in);
}
void writeFrom(Writer& w, const Value& in) {
  w.value(in);
}
void writeFrom(Writer& w, const Object& in) {
  w.object(in);
}

}  // namespace varlo::json
