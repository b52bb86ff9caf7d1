#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace varlo::platform {
namespace {

TEST(TextTest, LowerCasesBySimpleMappingAndReplacesInvalidBytes) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"Default", "default"},
      {"KhaZix Kha'Zix Dr. Mundo", "khazix kha'zix dr. mundo"},
      {"ÀÉÎÕÜÇÑ", "àéîõüçñ"},
      {"ΣΑΣ", "σασ"},  // the simple mapping: no final sigma
      {"ЖЁЛТЫЙ", "жёлтый"},
      {"already lower 123 _-.", "already lower 123 _-."},
      {"中文 ♥", "中文 ♥"},  // no lower-case form
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC3", "\uFFFD"},                                // cut short at the end
      {"\xE2\x82Z", "\uFFFD\uFFFDz"},                    // one U+FFFD per byte of a broken sequence
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(toLowerSimple(c.in), c.out) << c.in;
}

TEST(TextTest, NormalizesToFormKC) {
  // What is given, and its normal form.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Lee Sin", "Lee Sin"},
      {"\uFF21\uFF28\uFF32\uFF29", "AHRI"},                       // full-width letters
      {"\uFF4C\uFF45\uFF45\u3000\uFF53\uFF49\uFF4E", "lee sin"},  // and the ideographic space
      {"\u110B\u1161\u1105\u1175", "\uC544\uB9AC"},               // conjoining jamo: 아리
      {"E\u0301lise", "\u00C9lise"},                              // a letter and a combining mark
      {"\u00C9lise", "\u00C9lise"},                               // already composed
      {"\uFB01", "fi"},                                           // a ligature
      {"Kai\u2019Sa", "Kai\u2019Sa"},                             // no compatibility form
      {"\uC544\uB9AC \u4E2D\u6587", "\uC544\uB9AC \u4E2D\u6587"},
      {"a\xFF"
       "b",
       "a\uFFFD"
       "b"},
      {"\xC3", "\uFFFD"},
      {"\xE2\x82Z", "\uFFFD\uFFFDZ"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeNfkc(in), out) << in;
}

TEST(TextTest, ConvertsBetweenUtf8AndUtf16) {
  EXPECT_EQ(utf8ToUtf16("aé中😀"), u"aé中😀");
  EXPECT_EQ(utf16ToUtf8(u"aé中😀"), "aé中😀");
  EXPECT_EQ(utf8ToUtf16("x\xF0\x9F\x98"), u"x\uFFFD\uFFFD\uFFFD");
  const std::u16string loneHigh{u'a', static_cast<char16_t>(0xD83D), u'b'};
  const std::u16string loneLow{static_cast<char16_t>(0xDE00)};
  EXPECT_EQ(utf16ToUtf8(loneHigh),
            "a\uFFFD"
            "b");
  EXPECT_EQ(utf16ToUtf8(loneLow), "\uFFFD");
}

}  // namespace
}  // namespace varlo::platform
