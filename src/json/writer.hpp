#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"
#include "json/value.hpp"

namespace varlo::json {

// Builds compact JSON text: no white space outside strings and no line feed at the end. The
// first failure is kept, and the text is then not given out.
class Writer {
 public:
  Writer() { out_.reserve(1024); }

  void raw(char c) { out_.push_back(c); }
  void raw(std::string_view text) { out_.append(text); }

  void null() { raw("null"); }
  void boolean(bool b) { raw(b ? "true" : "false"); }
  void integer(std::int64_t n);
  // Numbers are written in their shortest form that reads back the same; NaN and infinities
  // have no JSON form and fail.
  void number(double n);
  // Escapes ", \, control characters, <, > and &, U+2028 and U+2029; bytes that are not valid
  // UTF-8 become U+FFFD.
  void text(std::string_view s);
  // The text a custom type gave for its value: it must be exactly one JSON value, and is copied
  // with the same escaping of <, >, &, U+2028 and U+2029 and without white space between tokens.
  void custom(std::string_view json);
  void value(const Value& v);
  void object(const Object& o);

  void fail(std::string_view what);
  bool failed() const { return error_.has_value(); }
  Result<std::string> finish();

 private:
  std::string out_;
  std::optional<Error> error_;
};

}  // namespace varlo::json
