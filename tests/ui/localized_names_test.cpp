#include "ui/localized_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lolclient/champion_summary.hpp"
#include "support/champion_lists.hpp"

namespace varlo::ui {
namespace {

using lolclient::LocalizedChampion;

std::string found(const LocalizedNames& names, const std::string& typed) {
  const auto* champion = names.Find(typed);
  return champion ? champion->Name : "(none)";
}

TEST(LocalizedNames, KoreanNamesFindTheEnglishChampionWithOrWithoutBlanks) {
  const auto table = datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  const auto korean = lolclient::ReadChampionSummary(testing::koreanChampionSummary()).value();
  const LocalizedNames names(korean, table);
  struct Case {
    std::string typed, name;
  };
  const std::vector<Case> cases = {
      {"아리", "Ahri"},
      {"리 신", "Lee Sin"},
      {"리신", "Lee Sin"},
      {"리\u3000신", "Lee Sin"},
      {"카이사", "Kai'Sa"},
      {"누누와 윌럼프", "Nunu & Willump"},
      {"누누와윌럼프", "Nunu & Willump"},
      {"오공", "Wukong"},
      {"애니", "Annie"},
      {"없음", "(none)"},  // the client's "None", number -1
      {"Ahri", "(none)"},  // English names are not the client's here
      {"아", "(none)"},
      {"", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(found(names, c.typed), c.name);
  }
}

TEST(LocalizedNames, FoldsCaseAndPunctuationAndPassesOverWhatTheTableLacks) {
  const auto table = datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  const std::vector<LocalizedChampion> localized = {
      {103, "Ари"},            // Russian: lower-cased like any name
      {20, "Nunu e Willump"},  // Brazilian Portuguese
      {64, "Lee Sin"},
      {99999, "Неизвестный"},  // not in the table
      {1, "Энни"},
      {266, "Энни"},  // two champions, one folded name: neither
      {145, "!?"},    // folds to nothing
  };
  const LocalizedNames names(localized, table);
  EXPECT_EQ(found(names, "АРИ"), "Ahri");
  EXPECT_EQ(found(names, "ари"), "Ahri");
  EXPECT_EQ(found(names, "NUNU E WILLUMP"), "Nunu & Willump");
  EXPECT_EQ(found(names, "nunu-e-willump"), "Nunu & Willump");
  EXPECT_EQ(found(names, "leesin"), "Lee Sin");
  EXPECT_EQ(found(names, "Неизвестный"), "(none)");
  EXPECT_EQ(found(names, "Энни"), "(none)");
  EXPECT_EQ(found(names, "!?"), "(none)");
}

}  // namespace
}  // namespace varlo::ui
