/*
 * Fixes the exact text that write gives for generic values: escapes, number forms and member
 * order. Whole strings are compared, so a change of one byte shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace varlo::json {
namespace {

TEST(JsonWriter, EscapesStringsByOneRule) {
  struct Case {
    std::string text;
    std::string written;
  };
  // The control characters come with an explicit length because the literal starts with a NUL
  // byte, where a conversion without one would stop.
  const std::vector<Case> cases = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string("\x00\x01\x08\x0c\x1f", 5), R"("\u0000\u0001\u0008\u000c\u001f")"},
      {"<>&", R"("\u003c\u003e\u0026")"},
      {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")"},
      {"/\x7f\xC3\xA9\xF0\x9F\x98\x80", "\"/\x7f\xC3\xA9\xF0\x9F\x98\x80\""},
      {"a\xFFz", R"("a\ufffdz")"},
  };
  for (const Case& c : cases) EXPECT_EQ(*write(Value(c.text)), c.written) << c.text;
}

TEST(JsonWriter, WritesNumbersInShortestForm) {
  struct Case {
    double number;
    std::string written;
  };
  // Plain digits run up to 1e20 and down to 0.000001; beyond that an exponent is used.
  // 123456789012345678 has no exact double, so its shortest digits are padded with a zero.
  const std::vector<Case> cases = {
      {0, "0"},
      {-0.0, "-0"},
      {17, "17"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.651, "0.651"},
      {1e15, "1000000000000000"},
      {123456789012345678.0, "123456789012345680"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e300, "1.5e+300"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {-1.25e-10, "-1.25e-10"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : cases) EXPECT_EQ(*write(Value(c.number)), c.written) << c.written;
  EXPECT_FALSE(write(Value(std::numeric_limits<double>::quiet_NaN())).ok());
  EXPECT_FALSE(write(Value(std::numeric_limits<double>::infinity())).ok());
}

TEST(JsonWriter, WritesGenericObjectsWithKeysInByteOrder) {
  Object o;
  o.set("b", Value(1));
  o.set("a", Value(Array{Value(true), Value(), Value("x")}));
  o.set("B", Value(Object()));
  o.set("\xC3\xA9", Value(false));
  // Replaces the earlier value, so b appears once, with 2.
  o.set("b", Value(2));
  EXPECT_EQ(*write(Value(o)), "{\"B\":{},\"a\":[true,null,\"x\"],\"b\":2,\"\xC3\xA9\":false}");
}

TEST(JsonWriter, GenericValuesReadBackAsWritten) {
  // Already in the writer's own form, with sorted keys and the plus sign in 1e+21; other spellings
  // would not come back unchanged.
  const std::string text =
      R"({"a":[1.5,-0.001,1e+21,"\u003c\u2028\"\\"],"b":{"c":null,"d":true},"e":""})";
  Result<Value> value = parse(text, ReadMode::Strict);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*write(*value), text);
}

}  // namespace
}  // namespace varlo::json
