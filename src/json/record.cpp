#include "json/record.hpp"

#include "json/numbers.hpp"

namespace varlo::json {

namespace {

bool startsNumber(char c) {
  return c == '-' || (c >= '0' && c <= '9');
}

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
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
  if (p.lenient() ? wholeToInt64(literal, number) : toInt64(literal, number)) {
    out = number;
  } else {
    p.mismatchNumber(literal, "int64");
  }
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
  p.readValue(out);
}

void readInto(Parser& p, Object& out) {
  switch (p.peek()) {
    case '{': {
      Value value;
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
