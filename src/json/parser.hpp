#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "json/value.hpp"

namespace varlo::json {

// How much of a text must be one JSON value.
enum class ReadMode {
  // A network reply: only the first value counts; a scalar must end in white space or the end.
  Stream,
  // A settings file: exactly one value, with only JSON white space around it.
  Strict,
};

// Nesting deeper than this fails as malformed, so hostile input cannot exhaust the stack.
inline constexpr int kMaxDepth = 512;

// A cursor over JSON text for the readers of fields. A syntax error stops everything at once;
// a field that cannot take its value is noted and skipped, and reading goes on.
class Parser {
 public:
  // A lenient parser skips unsuitable members without noting them as mismatches.
  explicit Parser(std::string_view text, bool lenient = false);

  // Skips leading white space; false (with a syntax error) on an empty text.
  bool begin();
  // Checks what follows the value just read, by the rules of `mode`.
  void finish(ReadMode mode);
  // The syntax error, else the first custom reader's error, else the first mismatch.
  Status result() const;

  bool failed() const { return syntax_.has_value(); }
  bool lenient() const { return lenient_; }
  // Whether a lenient read met anything but members under their exact keys, one per field, with
  // values their fields take (or null): a skipped value may hide a number beyond a double's
  // range, and repeated or case-folded keys make the outcome hang on member order. Numbers that
  // are not whole, for integer fields, do not count.
  bool irregular() const { return irregular_; }
  void noteIrregular() { irregular_ = true; }

  // The first byte of the next value after white space ('{', '[', '"', 't', 'f', 'n', '-' or a
  // digit for well-formed text), or 0 at the end or after a syntax error.
  char peek();

  // Each reads the value at the cursor, which must be of its kind (see `peek`).
  bool readNull();
  bool readBool(bool& out);
  bool readString(std::string& out);
  // A number's literal text, checked against the grammar.
  bool readNumber(std::string_view& literal);
  bool readValue(Value& out);
  // Skips any value, checking it whole, and gives its exact text.
  bool skipValue(std::string_view* raw = nullptr);

  // Objects: `enterObject` at '{', then `nextMember` until it gives false. The key stays valid
  // until the next call on the parser.
  bool enterObject();
  bool nextMember(bool& first, std::string_view& key);
  bool enterArray();
  bool nextElement(bool& first);

  // A value the field cannot take: skipped, and noted as a mismatch (or, when lenient, as
  // irregular).
  void mismatch(const char* fieldType);
  // The same, for a number already read.
  void mismatchNumber(std::string_view literal, const char* fieldType);
  // A custom reader refused its value.
  void customFailed(const Error& error);
  // The key of the member being read, for messages.
  void setKey(std::string_view key) { key_ = key; }
  std::string_view key() const { return key_; }

 private:
  bool fail(std::string_view what);
  bool unexpected(const char* context);
  void noteMismatch(std::string_view what, const char* fieldType);
  void skipSpace();
  bool expectWord(std::string_view word);
  bool scanString(std::string* decoded);
  bool decodeEscape(std::string* decoded);
  bool decodeKey(std::string_view& key);
  bool enter();
  Value parseValue();
  Value parseObject();

  const char* p_;
  const char* end_;
  bool lenient_;
  bool irregular_ = false;
  int depth_ = 0;
  std::string_view key_;
  std::string keyScratch_;
  std::vector<Member> memberStack_;
  std::vector<Value> elementStack_;
  std::vector<std::uint32_t> orderScratch_;
  std::optional<Error> syntax_;
  std::optional<Error> custom_;
  std::optional<Error> mismatch_;
};

}  // namespace varlo::json
