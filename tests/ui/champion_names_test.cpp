#include "ui/champion_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.hpp"
#include "support/workers.hpp"

namespace varlo::ui {
namespace {

using datadragon::ChampionMap;

std::string asciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The name of the champion that `typed` finds, or "(none)".
std::string found(const ChampionNames& names, const std::string& typed) {
  const auto* champion = names.Find(typed);
  return champion ? champion->Name : "(none)";
}

TEST(FoldName, DropsCaseBlanksAndAsciiPunctuation) {
  struct Case {
    std::string text, folded;
  };
  const std::vector<Case> cases = {
      {"Lee Sin", "leesin"},
      {"LEE   SIN", "leesin"},
      {"\tlee\u00a0sin\u3000", "leesin"},
      {"Kai'Sa", "kaisa"},
      {"Dr. Mundo", "drmundo"},
      {"Nunu & Willump", "nunuwillump"},
      {"Jarvan IV", "jarvaniv"},
      {"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", ""},
      {"...", ""},
      {"", ""},
      // Letters, digits and punctuation outside ASCII stay, lower-cased where they have a case.
      {"\xC3\x89LISE", "\xC3\xA9lise"},
      {"\xD0\x90\xD1\x80\xD0\xB8", "\xD0\xB0\xD1\x80\xD0\xB8"},  // Ари
      // Typographic apostrophes and single quotes fold as "'" does; the full-width one is "'".
      {"Kai\u2019Sa", "kaisa"},
      {"\u2018Kai\u02BCSa\u2019", "kaisa"},
      {"Kai\uFF07Sa", "kaisa"},
      {"Kai\u201CSa", "kai\u201Csa"},  // a double one is no apostrophe
      {"R2-D2", "r2d2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(foldName(c.text), c.folded);
  }
}

TEST(ChampionNames, EveryListedChampionIsFoundByItsNameAndItsId) {
  const ChampionMap table = testing::listedChampions();
  // A short or empty table would let the loop below pass with little or nothing checked.
  ASSERT_EQ(table.size(), 170u);
  const ChampionNames names(table);
  for (const auto& [key, champion] : table) {
    SCOPED_TRACE(champion.Name + " / " + champion.ID);
    // Addresses are compared, so a copy or another entry with an equal name would not pass.
    EXPECT_EQ(names.Find(champion.Name), &champion);
    EXPECT_EQ(names.Find(asciiUpper(champion.Name)), &champion);
    EXPECT_EQ(names.Find(platform::toLowerSimple(champion.Name)), &champion);
    EXPECT_EQ(names.Find(champion.ID), &champion);
    EXPECT_EQ(names.Find(asciiUpper(champion.ID)), &champion);
  }
}

TEST(ChampionNames, SpellingsThePlayerMayType) {
  const ChampionMap table = testing::listedChampions();
  const ChampionNames names(table);
  struct Case {
    std::string typed, name;
  };
  const std::vector<Case> cases = {
      // Names that hold a blank.
      {"aurelion sol", "Aurelion Sol"},
      {"DR MUNDO", "Dr. Mundo"},
      {"jarvaniv", "Jarvan IV"},
      {"LeeSin", "Lee Sin"},
      {"LEE   SIN", "Lee Sin"},
      {"master yi", "Master Yi"},
      {"miss   FORTUNE", "Miss Fortune"},
      {"Nunu e Willump", "Nunu e Willump"},
      {"renata glasc", "Renata Glasc"},
      {"tahm-kench", "Tahm Kench"},
      {"twisted_fate", "Twisted Fate"},
      {"XIN\u3000ZHAO", "Xin Zhao"},
      // Names that hold punctuation.
      {"belveth", "Bel'Veth"},
      {"chogath", "Cho'Gath"},
      {"kaisa", "Kai'Sa"},
      {"kai sa", "Kai'Sa"},
      {"khazix", "Kha'Zix"},
      {"KOGMAW", "Kog'Maw"},
      {"k'sante", "K'Sante"},
      {"ksante", "K'Sante"},
      {"reksai", "Rek'Sai"},
      {"vel'koz", "Vel'Koz"},
      // IDs that differ from the names.
      {"MonkeyKing", "Wukong"},
      {"monkey king", "Wukong"},
      {"nunu", "Nunu e Willump"},
      {"Renata", "Renata Glasc"},
      {"bard", "Bardo"},
      {"drmundo", "Dr. Mundo"},
      // Full-width letters, as an input method left in full-width mode types them, and
      // decomposed accents.
      {"\uFF21\uFF28\uFF32\uFF29", "Ahri"},                  // ＡＨＲＩ
      {"\uFF4C\uFF45\uFF45 \uFF53\uFF49\uFF4E", "Lee Sin"},  // ｌｅｅ ｓｉｎ
      {"\uFF2B\uFF41\uFF49\uFF07\uFF33\uFF41", "Kai'Sa"},    // Ｋａｉ＇Ｓａ
      {"\uFF2D\uFF4F\uFF4E\uFF4B\uFF45\uFF59\uFF2B\uFF49\uFF4E\uFF47", "Wukong"},
      // No champion.
      {"ahir", "(none)"},
      {"default", "(none)"},
      {"Lee Sin Zhao", "(none)"},
      {"...", "(none)"},
      {"", "(none)"},
      {"Kai\u2019Sa", "Kai'Sa"},  // a typographic apostrophe, as a phone types it
      {"kha\u2018zix", "Kha'Zix"},
      {"Kog\u02BCMaw", "Kog'Maw"},
      {"\xC3\x89lise", "(none)"},
      {"Elise", "Elise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(found(names, c.typed), c.name);
  }
}

TEST(ChampionNames, AFoldedNameOfTwoChampionsFindsNeither) {
  ChampionMap table;
  const auto add = [&](const std::string& key, const std::string& id, const std::string& name) {
    table[key].Key = key;
    table[key].ID = id;
    table[key].Name = name;
  };
  add("1", "KaiSa", "Kai'Sa");
  add("2", "Other", "Kai Sa");
  add("3", "Ahri", "Ahri");                   // name and ID fold alike: one champion
  add("4", "", "");                           // nothing to find it by
  add("5", "Ñunu", "\xC3\x91UNU Y WILLUMP");  // non-ASCII names
  add("6", "Punctuation", "?!");              // a name that folds to nothing
  const ChampionNames names(table);
  EXPECT_EQ(found(names, "kaisa"), "(none)");
  EXPECT_EQ(found(names, "Kai'Sa"), "(none)");
  EXPECT_EQ(found(names, "other"), "Kai Sa");
  EXPECT_EQ(found(names, "ahri"), "Ahri");
  EXPECT_EQ(found(names, ""), "(none)");
  EXPECT_EQ(found(names, "?!"), "(none)");
  EXPECT_EQ(found(names, "\xC3\xB1unu"), "\xC3\x91UNU Y WILLUMP");
  EXPECT_EQ(found(names, "\xC3\xB1unu y willump"), "\xC3\x91UNU Y WILLUMP");
  EXPECT_EQ(found(names, "nunu"), "(none)");
  // Decomposed, in either case: a letter and its combining tilde.
  EXPECT_EQ(found(names, "n\u0303unu y willump"), "\xC3\x91UNU Y WILLUMP");
  EXPECT_EQ(found(names, "N\u0303UNU Y WILLUMP"), "\xC3\x91UNU Y WILLUMP");
}

}  // namespace
}  // namespace varlo::ui
