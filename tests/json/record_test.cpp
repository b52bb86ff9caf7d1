/*
 * Reads JSON text into structs through tables of named fields, writes such structs back, and
 * checks both ways. Each struct pairs with a constexpr table and a jsonFields overload that takes
 * a pointer to it; the table links members to keys, and its order sets the order of writing.
 * Strict reads go through read or the helper readOk, lenient ones through readLenient. Many tests
 * look at the struct as well as at the status, because a read can fail and still have filled the
 * fields around the fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"

namespace varlo::json::sample {

// Keeps the raw text it is given, to show what custom readers see; refuses "bad".
struct Raw {
  std::string text;
  // The argument is the member's literal JSON, quotes included, so the refusal compares with the
  // quoted form. It returns before the assignment, so a refused value leaves the text as it was.
  Status UnmarshalJSON(std::string_view raw) {
    if (raw == "\"bad\"") return Error("raw refused: bad");
    text = raw;
    return {};
  }
  // Hands the text back unchecked. Compacting, escaping and refusing text that is not one JSON
  // value are left to the writer, as the JsonRecordWriter tests show.
  Result<std::string> MarshalJSON() const { return text; }
};

struct Inner {
  std::int64_t id = 0;
  std::string label;
};

// The defaults matter: tests recognise a field that was not filled by its zero or empty value. The
// members upper and lower carry the keys AB and ab, which differ only in letter case.
struct Outer {
  std::string name;
  std::int64_t count = 0;
  double ratio = 0;
  bool flag = false;
  Value any;
  std::vector<std::int64_t> numbers;
  Inner inner;
  std::vector<Inner> inners;
  Raw raw;
  std::string upper;
  std::string lower;
};

// The definitions leave the pointer unnamed, so only its type counts: it picks the overload.
Fields<Inner> jsonFields(const Inner*);
Fields<Outer> jsonFields(const Outer*);

constexpr Field<Inner> kInner[] = {field<&Inner::id>("id"), field<&Inner::label>("label")};
// Moving a row changes the text that WritesMembersInDeclarationOrder expects, and swapping AB with
// ab would send the key Ab to lower.
constexpr Field<Outer> kOuter[] = {
    field<&Outer::name>("name"),   field<&Outer::count>("count"),
    field<&Outer::ratio>("ratio"), field<&Outer::flag>("flag"),
    field<&Outer::any>("any"),     field<&Outer::numbers>("numbers"),
    field<&Outer::inner>("inner"), field<&Outer::inners>("inners"),
    field<&Outer::raw>("raw"),     field<&Outer::upper>("AB"),
    field<&Outer::lower>("ab"),
};

Fields<Inner> jsonFields(const Inner*) {
  return kInner;
}
Fields<Outer> jsonFields(const Outer*) {
  return kOuter;
}

namespace {

// Uses EXPECT, not ASSERT, because a fatal assertion cannot stand in a function that returns a
// value. After a failure the caller still gets whatever was filled.
Outer readOk(const std::string& text) {
  Outer out;
  Status status = read(text, ReadMode::Strict, out);
  EXPECT_TRUE(status.ok()) << text << ": " << (status ? "" : status.error().text());
  return out;
}

TEST(JsonRecords, FillFieldsOfEveryKind) {
  Outer o =
      readOk(R"({"name":"n","count":-7,"ratio":0.25,"flag":true,"any":{"k":[1]},"numbers":[1,2],)"
             R"("inner":{"id":3,"label":"in"},"inners":[{"id":1},null,{"label":"x"}],"raw":"r"})");
  EXPECT_EQ(o.name, "n");
  EXPECT_EQ(o.count, -7);
  EXPECT_EQ(o.ratio, 0.25);
  EXPECT_TRUE(o.flag);
  EXPECT_EQ(o.any.asObject().find("k")->asArray().size(), 1u);
  EXPECT_EQ(o.numbers, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(o.inner.id, 3);
  EXPECT_EQ(o.inner.label, "in");
  // The null between the two objects counts as an element: it becomes a default Inner with id 0,
  // so the list has three entries.
  ASSERT_EQ(o.inners.size(), 3u);
  EXPECT_EQ(o.inners[0].id, 1);
  EXPECT_EQ(o.inners[1].id, 0);
  EXPECT_EQ(o.inners[2].label, "x");
  EXPECT_EQ(o.raw.text, "\"r\"");
}

TEST(JsonRecords, MatchKeysExactlyFirstThenWithoutLetterCase) {
  Outer o = readOk(R"({"NAME":"n","Count":2,"AB":"upper","ab":"lower","Inner":{"ID":5}})");
  EXPECT_EQ(o.name, "n");
  EXPECT_EQ(o.count, 2);
  EXPECT_EQ(o.upper, "upper");
  EXPECT_EQ(o.lower, "lower");
  EXPECT_EQ(o.inner.id, 5);
  // "Ab" matches both without regard to case; the first such field in the table takes it.
  EXPECT_EQ(readOk(R"({"Ab":"x"})").upper, "x");
  // Keys are compared after their escapes are decoded.
  EXPECT_EQ(readOk(R"({"n\u0061me":"x"})").name, "x");
}

TEST(JsonRecords, SkipUnknownMembersButStillCheckThem) {
  Outer o = readOk(R"({"zzz":[1,{"a":[]},"\u00e9"],"name":"x","yyy":null})");
  EXPECT_EQ(o.name, "x");
  Outer out;
  // The trailing comma sits inside a member that no field takes, yet the whole read fails:
  // skipping a value still parses it.
  EXPECT_FALSE(read(R"({"zzz":[1,],"name":"x"})", ReadMode::Strict, out).ok());
}

TEST(JsonRecords, NullLeavesFieldsEmptyAndLaterDuplicatesWin) {
  Outer o =
      readOk(R"({"name":null,"count":null,"inner":null,"numbers":null,"any":null,"flag":null})");
  EXPECT_EQ(o.name, "");
  EXPECT_EQ(o.count, 0);
  EXPECT_TRUE(o.any.isNull());
  EXPECT_TRUE(o.numbers.empty());
  EXPECT_EQ(readOk(R"({"name":"a","name":"b","numbers":[1,2],"numbers":[3]})").name, "b");
  // A repeated list replaces the earlier one and is not appended to it, so [1,2] followed by [3]
  // leaves just 3.
  EXPECT_EQ(readOk(R"({"numbers":[1,2],"numbers":[3]})").numbers, (std::vector<std::int64_t>{3}));
  Outer empty;
  EXPECT_TRUE(read("null", ReadMode::Strict, empty).ok());
}

TEST(JsonRecords, WrongKindLeavesFieldEmptyAndFailsAtTheEndWithTheFirstMismatch) {
  Outer out;
  // Three values do not suit their fields: the string for count, the number for name and 1.5 for
  // the integer id. Reading goes on past each of them, so flag and the inner label are still
  // filled, and the error names count because it comes first in the text.
  Status status = read(R"({"count":"7","name":5,"flag":true,"inner":{"id":1.5,"label":"l"}})",
                       ReadMode::Strict, out);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().text(), "json: cannot read string into field \"count\" of type int64");
  EXPECT_EQ(out.count, 0);
  EXPECT_EQ(out.name, "");
  EXPECT_TRUE(out.flag);
  EXPECT_EQ(out.inner.label, "l");

  Outer list;
  EXPECT_FALSE(read(R"({"numbers":[1,"x",3]})", ReadMode::Strict, list).ok());
  // The unsuitable element keeps its place as 0, so the elements after it do not shift.
  EXPECT_EQ(list.numbers, (std::vector<std::int64_t>{1, 0, 3}));

  Outer top;
  EXPECT_EQ(read("[]", ReadMode::Strict, top).error().text(),
            "json: cannot read array into a value of type object");
}

TEST(JsonRecords, NumberLiteralsByFieldType) {
  struct Case {
    std::string member;
    bool ok;
    std::int64_t count;
    double ratio;
  };
  // An integer field goes by how the literal is written, not by its value: 17.0 and 1.7e1 both
  // equal 17 and are refused, as is a number one past either end of int64. A double field fails on
  // overflow (1e400) but takes underflow (1e-400) as 0.
  const std::vector<Case> cases = {
      {R"("count":17)", true, 17, 0},
      {R"("count":-0)", true, 0, 0},
      {R"("count":9223372036854775807)", true, INT64_MAX, 0},
      {R"("count":-9223372036854775808)", true, INT64_MIN, 0},
      {R"("count":9223372036854775808)", false, 0, 0},
      {R"("count":-9223372036854775809)", false, 0, 0},
      {R"("count":17.0)", false, 0, 0},
      {R"("count":1.7e1)", false, 0, 0},
      {R"("count":1E2)", false, 0, 0},
      {R"("count":"17")", false, 0, 0},
      {R"("count":true)", false, 0, 0},
      {R"("ratio":17)", true, 0, 17},
      {R"("ratio":-2.5e-3)", true, 0, -0.0025},
      {R"("ratio":1e308)", true, 0, 1e308},
      {R"("ratio":1e400)", false, 0, 0},
      {R"("ratio":-1e400)", false, 0, 0},
      {R"("ratio":1e-400)", true, 0, 0},
      {R"("ratio":"1")", false, 0, 0},
  };
  for (const Case& c : cases) {
    Outer out;
    // The name after the tested member shows that reading carries on when that member is refused.
    const std::string text = "{" + c.member + R"(,"name":"after"})";
    EXPECT_EQ(read(text, ReadMode::Strict, out).ok(), c.ok) << text;
    EXPECT_EQ(out.count, c.count) << text;
    EXPECT_EQ(out.ratio, c.ratio) << text;
    EXPECT_EQ(out.name, "after") << text;
  }
}

TEST(JsonRecords, CustomTypesSeeTheExactRawText) {
  const std::vector<std::string> raws = {
      R"("a\u003c\"b")", "null", "-1.5e3", "true", R"({"x":[1, 2]})", "[ ]", R"("")",
  };
  for (const std::string& raw : raws) {
    // The spaces around the value must not reach the custom reader, while those inside [1, 2] and
    // the undecoded escapes must. A null is handed over as well, and not treated as an absent
    // member.
    EXPECT_EQ(readOk(R"({"raw": )" + raw + " }").raw.text, raw);
  }
}

TEST(JsonRecords, SyntaxErrorsComeBeforeCustomErrorsWhichComeBeforeMismatches) {
  Outer out;
  // The mismatch on count comes first in the text, but the custom refusal outranks it.
  EXPECT_EQ(read(R"({"count":"x","raw":"bad","name":"n"})", ReadMode::Strict, out).error().text(),
            "raw refused: bad");
  EXPECT_EQ(out.name, "n");
  Outer broken;
  // The stray x is met after the refusal and still wins, so the error to report is settled only
  // once the text has been read to its end.
  EXPECT_EQ(read(R"({"raw":"bad","name":"n"} x)", ReadMode::Strict, broken).error().text(),
            "json: invalid character 'x' after top-level value");
}

TEST(JsonLenientRecords, SkipWhatDoesNotSuitAndNeverFailOnWellFormedText) {
  struct Case {
    std::string text;
    std::int64_t count;
    std::string name;
  };
  // Here a number counts by value: 17.0 and 1.7e1 give 17. A fraction such as 2.5, or 1e19, which
  // is above the int64 range, leaves 0. The long negative literal is exactly the lowest int64 and
  // is taken.
  const std::vector<Case> cases = {
      {R"({"count":17,"name":"n"})", 17, "n"},
      {R"({"count":17.0,"name":"n"})", 17, "n"},
      {R"({"count":1.7e1,"name":"n"})", 17, "n"},
      {R"({"count":2.5,"name":"n"})", 0, "n"},
      {R"({"count":1e19,"name":"n"})", 0, "n"},
      {R"({"count":-9.2233720368547758e18,"name":"n"})", INT64_MIN, "n"},
      {R"({"count":"17","name":5})", 0, ""},
      {R"({"inner":[],"numbers":{},"any":1,"name":"n"})", 0, "n"},
      {"[1]", 0, ""},
      {R"("text")", 0, ""},
      {"null", 0, ""},
      {"17", 0, ""},
  };
  for (const Case& c : cases) {
    Result<Outer> out = readLenient<Outer>(c.text);
    ASSERT_TRUE(out.ok()) << c.text;
    EXPECT_EQ(out->count, c.count) << c.text;
    EXPECT_EQ(out->name, c.name) << c.text;
  }
  // Leniency covers unsuitable values only; text cut off in the middle still fails.
  EXPECT_FALSE(readLenient<Outer>(R"({"name":)").ok());
}

TEST(JsonRecordWriter, WritesMembersInDeclarationOrder) {
  Outer o;
  o.name = "n<";
  o.count = -3;
  o.ratio = 0.5;
  o.numbers = {1, 2};
  o.inners = {Inner{1, "a"}};
  // Holds a bare less-than sign, an escaped one and loose spaces. The writer drops the spaces
  // outside the string and gives both signs the same escape.
  o.raw.text = R"( { "k" : "<\u003c" } )";
  EXPECT_EQ(*write(o),
            R"({"name":"n\u003c","count":-3,"ratio":0.5,"flag":false,"any":null,"numbers":[1,2],)"
            R"("inner":{"id":0,"label":""},"inners":[{"id":1,"label":"a"}],)"
            R"("raw":{"k":"\u003c\u003c"},"AB":"","ab":""})");
}

TEST(JsonRecordWriter, RefusesCustomTextThatIsNotOneValue) {
  // Raw returns each of these without an error, so the refusal has to come from the writer. The
  // empty text is also what a default Outer holds, so a test that writes an Outer must set
  // raw.text first.
  for (const std::string& bad : {std::string(R"("a"b")"), std::string(R"("\q")"),
                                 std::string("\"\x01\""), std::string("1 2"), std::string("")}) {
    Outer o;
    o.raw.text = bad;
    Result<std::string> text = write(o);
    EXPECT_FALSE(text.ok()) << bad;
  }
}

}  // namespace
}  // namespace varlo::json::sample
