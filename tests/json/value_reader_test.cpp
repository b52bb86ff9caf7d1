/*
 * Compares two ways of turning a generic Value into a struct: straight through readValueLenient,
 * or by writing it as JSON text and reading that text leniently. The helpers direct and
 * throughText each reduce their outcome, a filled Sample or an error, to one string, so that a
 * single comparison covers both success and failure. Further tests show how lenient reading takes
 * numbers and which oddities a Parser notes without failing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace varlo::json::lenient {

// Keeps the raw text it is given, written back as it came (or null); refuses "bad".
struct Raw {
  std::string text;
  Status UnmarshalJSON(std::string_view raw) {
    if (raw == "\"bad\"") return Error("raw refused: bad");
    text = raw;
    return {};
  }
  // Empty text becomes null so that a Sample whose raw member was not filled can still be written.
  // Both helpers below rely on this, since most of their inputs have no raw member.
  Result<std::string> MarshalJSON() const { return text.empty() ? "null" : text; }
};

struct Inner {
  std::int64_t id = 0;
  std::string label;
};

struct Sample {
  std::string name;
  std::int64_t count = 0;
  double ratio = 0;
  bool flag = false;
  Value any;
  Object object;
  std::vector<std::string> tags;
  Inner inner;
  std::vector<Inner> inners;
  Raw raw;
  std::string upper;
  std::string lower;
};

Fields<Inner> jsonFields(const Inner*);
Fields<Sample> jsonFields(const Sample*);

constexpr Field<Inner> kInner[] = {field<&Inner::id>("id"), field<&Inner::label>("label")};
constexpr Field<Sample> kSample[] = {
    field<&Sample::name>("name"), field<&Sample::count>("count"), field<&Sample::ratio>("ratio"),
    field<&Sample::flag>("flag"), field<&Sample::any>("any"),     field<&Sample::object>("object"),
    field<&Sample::tags>("tags"), field<&Sample::inner>("inner"), field<&Sample::inners>("inners"),
    field<&Sample::raw>("raw"),   field<&Sample::upper>("AB"),    field<&Sample::lower>("ab"),
};

Fields<Inner> jsonFields(const Inner*) {
  return kInner;
}
Fields<Sample> jsonFields(const Sample*) {
  return kSample;
}

namespace {

// Called while tables are being built, so it has to return something on failure: the EXPECT marks
// the test as failed and a null Value takes the place.
Value parsed(std::string_view text) {
  Result<Value> value = parse(text, ReadMode::Strict);
  EXPECT_TRUE(value.ok()) << text;
  return value ? *value : Value();
}

// What reading the value's written text leniently gives, written out; or the error.
std::string throughText(const Value& value) {
  Result<std::string> text = write(value);
  // A value that cannot be written ends here, before any reading. The direct way must then report
  // the very same words from its single call.
  if (!text) return "error: " + text.error().text();
  Result<Sample> sample = readLenient<Sample>(*text);
  if (!sample) return "error: " + sample.error().text();
  return *write(*sample);
}

// Starts from a default Sample and drops it on failure, so what a failed read had already filled
// is not compared.
std::string direct(const Value& value) {
  Sample sample;
  if (Status status = readValueLenient(value, sample); !status) {
    return "error: " + status.error().text();
  }
  return *write(sample);
}

// The depth counts the arrays: nested(1) is [] and nested(3) is [[[]]], since the loop wraps the
// first array depth - 1 times.
Value nested(int depth) {
  Value value = Array{};
  for (int i = 1; i < depth; ++i) value = Array{std::move(value)};
  return value;
}

TEST(JsonValueReader, GivesWhatWritingAndReadingLenientlyGives) {
  // These cover numbers that fit an integer only by value or not at all, keys that match only
  // without letter case, repeated objects for one field, values of the wrong kind and top-level
  // values that are not objects. The expected text is computed, not spelled out, so this test
  // proves that the two ways agree, not that either result is right.
  std::vector<Value> values = {
      parsed(R"({"name":"n","count":-7,"ratio":0.25,"flag":true,"any":{"b":[1,"\u2028"],"a":null},)"
             R"("object":{"k":1.5},"tags":["a",null,5,"b"],"inner":{"id":3,"label":"in"},)"
             R"("inners":[{"id":1},null,7,{"label":"x","id":2.5}],"raw":{"x":[1, 2]},)"
             R"("AB":"upper","ab":"lower"})"),
      parsed(R"({"count":340.0,"ratio":1e-7,"inner":{"id":3.4e2}})"),
      parsed(R"({"count":2.5,"ratio":-0.0})"),
      parsed(R"({"count":1e19,"inner":{"id":-9.2233720368547758e18}})"),
      parsed(R"({"count":9223372036854775807})"),
      parsed(R"({"count":9007199254740993,"ratio":1e300})"),
      parsed(R"({"NAME":"upper first","name":"exact last","Ab":"folded","Count":4})"),
      parsed(R"({"Inner":{"id":1},"inner":{"label":"merged"},"INNER":{"ID":2}})"),
      parsed(R"({"name":5,"count":"7","flag":"true","tags":"a","inner":[],"inners":{},)"
             R"("object":[],"any":null,"raw":null})"),
      parsed(R"({"zzz":{"deep":[1,{"name":"not mine"}]},"name":"kept"})"),
      parsed(R"({"raw":"a\u003c\"b"})"),
      parsed(R"(["not", "an", "object"])"),
      parsed(R"("text")"),
      parsed("17"),
      Value(),
      Value(Object()),
  };
  Object oddText;
  // Strings that are not valid UTF-8: a stray byte and a cut-off sequence here, then an overlong
  // form and an encoded surrogate below. Writing has to turn them into valid text, so the direct
  // way must make the same replacements.
  oddText.set("name", Value(std::string("a\xFFz\xE2\x82")));
  oddText.set("tags", Value(Array{Value(std::string("\xC0\xAF")), Value("ok")}));
  oddText.set("any", Value(Array{Value(std::string("\xED\xA0\x80"))}));
  oddText.set("inner", Value(Object()));
  values.emplace_back(std::move(oddText));
  // Keys that are not valid UTF-8: both of these read back as U+FFFD, the later standing.
  Object oddKeys;
  oddKeys.set("\xFE", Value(2));
  oddKeys.set("\xFF", Value(1));
  Object oddKey;
  // Even with its last byte replaced this key does not match name, so no field takes it.
  oddKey.set("nam\xFF", Value("invalid key"));
  oddKey.set("object", Value(oddKeys));
  oddKey.set("any", Value(oddKeys));
  values.emplace_back(std::move(oddKey));
  for (const Value& value : values) {
    const std::string expected = throughText(value);
    EXPECT_EQ(direct(value), expected) << expected;
  }
}

TEST(JsonValueReader, FailsWhereTheTextWouldNotBeWrittenOrReadBack) {
  Object notANumber;
  // No field takes zzz, yet the NaN inside it must fail the direct way too, because the value
  // could not have been written as text.
  notANumber.set("zzz", Value(Array{Value(std::nan(""))}));
  Object infinite;
  infinite.set("ratio", Value(std::numeric_limits<double>::infinity()));
  Object tooDeep;
  // The object itself is one level: 512 arrays inside it make 513 and break the limit, while the
  // 511 below make exactly 512 and pass.
  tooDeep.set("zzz", nested(512));
  Object deepEnough;
  deepEnough.set("zzz", nested(511));
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value(notANumber), "error: json: unsupported value: NaN or infinity"},
      {Value(infinite), "error: json: unsupported value: NaN or infinity"},
      {Value(tooDeep), "error: json: exceeded the nesting depth of 512"},
      {nested(513), "error: json: exceeded the nesting depth of 512"},
      {Value(deepEnough), *write(Sample{})},
      {nested(512), *write(Sample{})},
      {parsed(R"({"raw":"bad","name":"n"})"), "error: raw refused: bad"},
  };
  for (const auto& [value, outcome] : cases) {
    // Unlike the test above, both ways are held to an outcome spelled out in the table, so they
    // cannot go wrong together unnoticed.
    EXPECT_EQ(throughText(value), outcome);
    EXPECT_EQ(direct(value), outcome);
  }
}

TEST(JsonLenientRecords, TakeNumbersAsDoubles) {
  struct Case {
    std::string count;
    std::int64_t read;
  };
  // Even a plain integer literal passes through a double. 9007199254740993 is 2^53 + 1 and rounds
  // to the even neighbour below. 9223372036854775807 rounds up to 2^63, which is past the int64
  // range, so the field stays 0.
  const std::vector<Case> cases = {
      {"340", 340},
      {"340.0", 340},
      {"3.4e2", 340},
      {"2.5", 0},
      {"9007199254740993", 9007199254740992},
      {"9223372036854775807", 0},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"1e400", 0},
  };
  for (const Case& c : cases) {
    Result<Sample> sample = readLenient<Sample>(R"({"count":)" + c.count + R"(,"name":"n"})");
    ASSERT_TRUE(sample.ok()) << c.count;
    EXPECT_EQ(sample->count, c.read) << c.count;
    EXPECT_EQ(sample->name, "n") << c.count;
  }
}

TEST(JsonLenientRecords, NoteWhatTheyCouldNotTakeAsItStands) {
  struct Case {
    std::string text;
    bool irregular;
  };
  // A fraction or an oversized number for an integer field is not irregular, nor is null. Unknown,
  // repeated or differently cased keys are, and so are values of the wrong kind, numbers beyond a
  // double and a value for the custom type. Repeats count within one object: two list elements may
  // each have an id.
  const std::vector<Case> cases = {
      {R"({"name":"n","count":2.5,"ratio":1,"tags":["a",null],"inner":{"label":"l","id":1e19}})",
       false},
      {R"({"name":null,"inner":null,"tags":null,"inners":[{"id":1},null,{"id":1}]})", false},
      {R"({"any":[1,{"x":null}],"object":{"a":1},"flag":false})", false},
      {"null", false},
      {R"({"zzz":1})", true},
      {R"({"name":5})", true},
      {R"({"tags":["a",5]})", true},
      {R"({"inner":"x"})", true},
      {R"({"count":1e400})", true},
      {R"({"ratio":-1e400})", true},
      {R"({"any":[1e400]})", true},
      {R"({"name":"a","name":"b"})", true},
      {R"({"name":"a","NAME":"b"})", true},
      {R"({"inner":{"ID":1}})", true},
      {R"({"inners":[{"id":1,"id":2}]})", true},
      {R"({"raw":"x"})", true},
      {"[]", true},
  };
  for (const Case& c : cases) {
    // The parser is driven by hand because readLenient returns the Sample without the irregular
    // flag. The order is begin, readInto, finish, and only then result and irregular.
    Parser parser(c.text, /*lenient=*/true);
    Sample sample;
    ASSERT_TRUE(parser.begin());
    readInto(parser, sample);
    parser.finish(ReadMode::Strict);
    EXPECT_TRUE(parser.result().ok()) << c.text;
    EXPECT_EQ(parser.irregular(), c.irregular) << c.text;
  }
}

}  // namespace
}  // namespace varlo::json::lenient
