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

// Korean names have no case, and may be typed with their blank or without.
TEST(LocalizedNames, KoreanNamesFindTheEnglishChampionWithOrWithoutBlanks) {
  const auto table = datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  const auto korean = lolclient::ReadChampionSummary(testing::koreanChampionSummary()).value();
  const LocalizedNames names(korean, table);
  ASSERT_EQ(korean.size(), 9u);
  for (const auto& entry : korean) {
    SCOPED_TRACE(entry.name);
    if (entry.id == -1) {  // the client's "None" (없음) is no champion
      EXPECT_EQ(names.Find(entry.name), nullptr);
      continue;
    }
    // A game mode's numbers (60103 아리 beside 103 아리) leave the name its champion's.
    const auto id = entry.id >= 60000 ? entry.id - 60000 : entry.id;
    const auto* champion = &table.at(std::to_string(id));
    std::string joined = entry.name;
    std::erase(joined, ' ');
    EXPECT_EQ(names.Find(entry.name), champion);
    EXPECT_EQ(names.Find(joined), champion);
    EXPECT_EQ(names.Find(" " + joined + "\u3000"), champion);
  }
  EXPECT_EQ(found(names, "리\u3000신"), "Lee Sin");
  EXPECT_EQ(found(names, "누누와윌럼프"), "Nunu & Willump");
  // As conjoining jamo, as text copied from a macOS file name arrives.
  EXPECT_EQ(found(names, "\u110B\u1161\u1105\u1175"), "Ahri");
  EXPECT_EQ(found(names, "\u1105\u1175 \u1109\u1175\u11AB"), "Lee Sin");
  EXPECT_EQ(found(names, "Ahri"), "(none)");  // English names are not the client's here
  EXPECT_EQ(found(names, "아"), "(none)");
  EXPECT_EQ(found(names, ""), "(none)");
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
  // What is typed, and the number of the champion it finds (0: none).
  const std::vector<std::pair<std::string, int>> typed = {
      {"АРИ", 103},
      {"ари", 103},
      {"NUNU E WILLUMP", 20},
      {"nunu-e-willump", 20},
      {"leesin", 64},
      {"Неизвестный", 0},
      {"Энни", 0},
      {"!?", 0},
  };
  for (const auto& [text, number] : typed) {
    const auto* champion = names.Find(text);
    EXPECT_EQ(champion ? std::stoi(champion->Key) : 0, number) << text;
  }
}

}  // namespace
}  // namespace varlo::ui
