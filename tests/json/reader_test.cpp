/*
 * Checks the JSON reader from text to value: which texts each reading mode accepts, the wording of
 * errors, the nesting limit, string decoding, and how numbers and duplicate keys end up in a
 * Value. One table of texts drives parse and validate in both modes, and is later fed to the
 * fuzzing entry as well. The two functions agree on that table, but they part on numbers too large
 * for a double, which validate accepts and parse refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/fuzz.hpp"
#include "json/json.hpp"

namespace varlo::json {
namespace {

using Kind = Value::Kind;

// Stream mode reads one value from the front; Strict mode allows nothing but whitespace after it.
// A text that Strict accepts is therefore accepted by Stream too, and a row with only strictReads
// set would be a mistake.
struct ModeCase {
  std::string input;
  bool streamReads;
  bool strictReads;
};

// Whole texts and what each reading mode makes of them.
const std::vector<ModeCase> kModeCases = {
    {"17", true, true},
    {" \t\r\n17 \t\r\n", true, true},
    {"17 abc", true, false},
    {"17\nabc", true, false},
    {"17abc", false, false},
    {"17]", false, false},
    {"nullx", false, false},
    {"truex", false, false},
    {"\"s\"x", false, false},
    {"\"s\" x", true, false},
    {"{\"a\":1}xyz", true, false},
    {"[1]x", true, false},
    {"{\"a\":1}\"unclosed", true, false},
    {"[1]\xff\xfe", true, false},
    {"{}{}", true, false},
    {"{} ", true, true},
    {"{}\f", true, false},
    {"", false, false},
    {" \n ", false, false},
    {"\xEF\xBB\xBF{}", false, false},
    {"{", false, false},
    {"[1,]", false, false},
    {"[,1]", false, false},
    {"{\"a\":1,}", false, false},
    {"{\"a\" 1}", false, false},
    {"{a:1}", false, false},
    {"{\"a\":1 \"b\":2}", false, false},
    {"[1 2]", false, false},
    {"tru", false, false},
    {"nul", false, false},
    {"True", false, false},
    {"01", false, false},
    {"0 1", true, false},
    {"-", false, false},
    {"-a", false, false},
    {"+1", false, false},
    {".5", false, false},
    {"1.", false, false},
    {"1.e5", false, false},
    {"1e", false, false},
    {"1e+", false, false},
    {"-0.5E-3", true, true},
    {"\"a\x01z\"", false, false},
    {"\"tab\there\"", false, false},
    {"\"\\x\"", false, false},
    {"\"\\u12\"", false, false},
    {"\"\\u12g4\"", false, false},
    {"\"unclosed", false, false},
    {"\"\\", false, false},
    {"\"\xff\xfe\"", true, true},
    {"[\"\\ud800\"]", true, true},
    {"'a'", false, false},
    {"NaN", false, false},
    {"Infinity", false, false},
};

// In Stream mode, what may follow depends on how the value ends. A closing bracket or brace ends
// it for certain, so "[1]x" reads, but a number, word or string must be followed by whitespace or
// the end, so "17abc" and "nullx" fail while "17 abc" passes. A form feed is not JSON whitespace,
// hence "{}\f" fails in Strict mode.
TEST(JsonReadModes, AcceptWhatEachModeAllows) {
  for (const ModeCase& c : kModeCases) {
    EXPECT_EQ(parse(c.input, ReadMode::Stream).ok(), c.streamReads) << c.input;
    EXPECT_EQ(parse(c.input, ReadMode::Strict).ok(), c.strictReads) << c.input;
    EXPECT_EQ(validate(c.input, ReadMode::Stream).ok(), c.streamReads) << c.input;
    EXPECT_EQ(validate(c.input, ReadMode::Strict).ok(), c.strictReads) << c.input;
  }
}

TEST(JsonReadModes, StreamReadsOnlyTheFirstValue) {
  EXPECT_EQ(*parse("17 abc", ReadMode::Stream), Value(17));
  // The unclosed brace after the value would be an error if it were read, so equality with the
  // strict parse shows that reading stopped before it.
  EXPECT_EQ(*parse("  {\"a\":[1,true,null]} {", ReadMode::Stream),
            *parse("{\"a\":[1,true,null]}", ReadMode::Strict));
  EXPECT_EQ(*parse("[1]x", ReadMode::Stream), Value(Array{Value(1)}));
}

TEST(JsonReadModes, ErrorsNameWhatWentWrong) {
  EXPECT_EQ(parse("", ReadMode::Stream).error().text(), "json: unexpected end of input");
  // Stream mode can give this error too, since the character directly after a number is checked
  // even there.
  EXPECT_EQ(parse("17abc", ReadMode::Stream).error().text(),
            "json: invalid character 'a' after top-level value");
  EXPECT_EQ(parse("{} x", ReadMode::Strict).error().text(),
            "json: invalid character 'x' after top-level value");
  EXPECT_EQ(parse("[1 2]", ReadMode::Strict).error().text(),
            "json: invalid character '2' after array element");
  // A control byte is shown in the message as an escape, not printed raw.
  EXPECT_EQ(parse("\"a\x01\"", ReadMode::Strict).error().text(),
            "json: invalid character '\\x01' in string literal");
}

TEST(JsonNesting, DepthIsBounded) {
  // nested(2) gives "[[]]": balanced text, so depth is the only thing that can make it fail.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The limit itself is allowed and one level more is not, which guards against an off-by-one in
  // either direction.
  EXPECT_TRUE(parse(nested(kMaxDepth), ReadMode::Strict).ok());
  EXPECT_FALSE(parse(nested(kMaxDepth + 1), ReadMode::Strict).ok());
  EXPECT_FALSE(validate(nested(kMaxDepth + 1), ReadMode::Strict).ok());
  // Far deeper than any stack would take, and unclosed: refused without recursing that deep.
  const std::string hostile(1000000, '[');
  EXPECT_FALSE(parse(hostile, ReadMode::Stream).ok());
  EXPECT_FALSE(validate("{\"a\":" + hostile, ReadMode::Stream).ok());
  std::string objects;
  // The <= opens kMaxDepth + 1 objects, one too many. None of them is closed, yet the expected
  // error is the depth and not the end of input, so the check happens on opening.
  for (int i = 0; i <= kMaxDepth; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse(objects, ReadMode::Stream).error().text(),
            "json: exceeded the nesting depth of 512");
}

// The literal includes its surrounding quotes and is parsed as a whole JSON text; decoded holds
// the UTF-8 bytes expected from it.
struct DecodeCase {
  std::string literal;
  std::string decoded;
};

TEST(JsonStrings, DecodeEscapesAndRepairBadText) {
  const std::vector<DecodeCase> cases = {
      {R"("plain")", "plain"},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {R"("\u0071\u003c\u00e9\u20AC")", "q<\xC3\xA9\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},
      {R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\ude00")", "\xEF\xBF\xBD"},
      {"\"\xC3\xA9\"", "\xC3\xA9"},
      {"\"a\xFFz\"", "a\xEF\xBF\xBDz"},
      {"\"\xE2\x82\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\"\xF4\x90\x80\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\"\xF0\x9F\x98\x80\"", "\xF0\x9F\x98\x80"},
  };
  for (const DecodeCase& c : cases) {
    Result<Value> value = parse(c.literal, ReadMode::Strict);
    ASSERT_TRUE(value.ok()) << c.literal;
    EXPECT_EQ(value->asString(), c.decoded) << c.literal;
  }
}

TEST(JsonGenericValues, HoldEveryKind) {
  Result<Value> value = parse(
      R"({"n":-1.5e2,"s":"x","t":true,"f":false,"z":null,"a":[1,[]],"o":{}})", ReadMode::Strict);
  ASSERT_TRUE(value.ok());
  // This refers into the parsed value, which has to outlive it.
  const Object& o = value->asObject();
  EXPECT_EQ(o.find("n")->asNumber(), -150.0);
  EXPECT_EQ(o.find("s")->asString(), "x");
  EXPECT_TRUE(o.find("t")->asBool());
  EXPECT_FALSE(o.find("f")->asBool());
  // A member holding null is found and has kind Null; only a key that is absent gives a null
  // pointer, as the last check shows.
  EXPECT_EQ(o.find("z")->kind(), Kind::Null);
  EXPECT_EQ(o.find("a")->asArray().size(), 2u);
  EXPECT_EQ(o.find("o")->kind(), Kind::Object);
  EXPECT_EQ(o.find("missing"), nullptr);
}

TEST(JsonGenericValues, LaterDuplicateKeyWinsAndKeysAreDecoded) {
  Result<Value> value = parse(R"({"b":1,"a":2,"b":3,"\u0061":4})", ReadMode::Strict);
  ASSERT_TRUE(value.ok());
  const auto& members = value->asObject().members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].key, "a");
  EXPECT_EQ(members[0].value, Value(4));
  EXPECT_EQ(members[1].key, "b");
  EXPECT_EQ(members[1].value, Value(3));
}

TEST(JsonGenericValues, NumberOutsideDoubleRangeIsAMismatchNotAParseError) {
  // The literal is well-formed JSON, so the error speaks of a number that does not fit its type,
  // not of an invalid character. One such element fails the whole array, even with a readable 2
  // after it.
  Result<Value> big = parse("[1e400, 2]", ReadMode::Strict);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error().text(), "json: cannot read number 1e400 into a value of type float64");
  // Too small to hold is zero, not an error.
  EXPECT_EQ(*parse("1e-400", ReadMode::Strict), Value(0));
  // The expected values come from the same literals in C++, so equality here means the reader
  // rounds to the same double as the compiler.
  EXPECT_EQ(*parse("-0.000001", ReadMode::Strict), Value(-0.000001));
  EXPECT_EQ(*parse("123456789.123456789", ReadMode::Strict), Value(123456789.123456789));
  EXPECT_EQ(*parse("0.1", ReadMode::Strict), Value(0.1));
  EXPECT_EQ(*parse("1.7976931348623157e308", ReadMode::Strict), Value(1.7976931348623157e308));
}

TEST(JsonReadInt64OrNull, TakesOnlyIntegerLiteralsOrNull) {
  struct Case {
    std::string body;
    bool ok;
    std::int64_t number;
  };
  // Null reads as 0, so a caller cannot tell it from a literal 0. Both ends of the int64 range are
  // accepted and one past the top is not. A fraction or exponent is refused even when the value is
  // whole, as in 17.0. Text after the number follows the Stream rule: "17 x" reads, "17x" does
  // not.
  const std::vector<Case> cases = {
      {"17", true, 17},
      {"17 x", true, 17},
      {" -42\n", true, -42},
      {"null", true, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"17.0", false, 0},
      {"1.7e1", false, 0},
      {"\"17\"", false, 0},
      {"true", false, 0},
      {"{}", false, 0},
      {"[17]", false, 0},
      {"", false, 0},
      {"17x", false, 0},
  };
  for (const Case& c : cases) {
    Result<std::int64_t> number = ReadInt64OrNull(c.body);
    ASSERT_EQ(number.ok(), c.ok) << c.body;
    // A failed Result holds no number to compare; the 0 in those rows only fills the field.
    if (c.ok) {
      EXPECT_EQ(*number, c.number) << c.body;
    }
  }
}

TEST(JsonFuzzEntry, KeepsItsPromisesOnTheTableInputs) {
  for (const ModeCase& c : kModeCases) {
    // The entry takes bytes and a length, so the rows with broken UTF-8 or control bytes reach it
    // unchanged.
    fuzzOne(reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size());
  }
  // The sample, and what fuzzing found: numbers beyond a double's range validate but do not read.
  const std::string inputs[] = {
      R"({"b":[1.5,-0,1e21,1e-7,"\u2028<&>"],"a":{"x":null}})",
      "33333e30533\t33333*[{\",",
      R"({"a":[1,2.5e340,true,false,null],".2e3,-0,t":"xe\n"})",
  };
  for (const std::string& input : inputs) {
    fuzzOne(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  }
  // The 2.5e340 in this input is what separates the two calls: it fits the grammar, which is
  // enough for validate, but parse has to store it in a double.
  EXPECT_TRUE(validate(inputs[2], ReadMode::Strict).ok());
  EXPECT_FALSE(parse(inputs[2], ReadMode::Strict).ok());
}

}  // namespace
}  // namespace varlo::json
