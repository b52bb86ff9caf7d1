/*
 * Tests the reading of the champion list in its two steps, and of the version list.
 * ReadChampionList checks the outer shape and keeps the entries as JSON; BuildChampion then turns
 * one entry into a record and has no way to report an error. The outer step therefore refuses
 * wrong types, while an entry's unsuitable values just leave their fields empty or 0. The helper
 * tableOf joins both steps into a table by key.
 */
#include "datadragon/models/champions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "json/json.hpp"
#include "support/scratch.hpp"

namespace varlo::datadragon::models {
namespace {

// Later entries replace earlier ones with the same key, so the table can be smaller than the list.
std::unordered_map<std::string, Champion> tableOf(const ChampionListUnformatted& list) {
  std::unordered_map<std::string, Champion> table;
  for (const json::Member& entry : list.Data.members()) {
    Champion champion = BuildChampion(entry.value);
    std::string key = champion.Key;
    table.insert_or_assign(std::move(key), std::move(champion));
  }
  return table;
}

json::Value entry(const std::string& text) {
  Result<json::Value> value = json::parse(text, json::ReadMode::Strict);
  // A non-fatal check, because GoogleTest's ASSERT macros need a function that returns void. A bad
  // text yields a default value below and the test goes on.
  EXPECT_TRUE(value.ok()) << text;
  return value ? *value : json::Value();
}

TEST(ChampionsTest, RealListGivesEveryChampionUnderItsKey) {
  const std::string body =
      varlo::testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json");
  Result<ChampionListUnformatted> list = ReadChampionList(body);
  // Must end the test on failure, since the lines below read through the result.
  ASSERT_TRUE(list.ok()) << list.error().text();
  EXPECT_EQ(list->Type, "champion");
  EXPECT_EQ(list->Format, "standAloneComplex");
  EXPECT_EQ(list->Version, "15.12.1");

  const auto table = tableOf(*list);
  EXPECT_EQ(table.size(), 170u);
  EXPECT_EQ(table.at("266").Name, "Aatrox");
  EXPECT_EQ(table.at("62").Name, "Wukong");
  // The ID and the displayed name can differ, so neither can stand in for the other.
  EXPECT_EQ(table.at("62").ID, "MonkeyKing");
  // An entry that could not be read as an object would have landed under the empty key.
  EXPECT_EQ(table.count(""), 0u);
  // Keys are compared as text: "0266" is not "266".
  EXPECT_EQ(table.count("0266"), 0u);

  // Ahri's regeneration is 2.5 per 5 seconds, a fraction in an integer field: it stays 0 while
  // everything else is filled.
  const Champion& ahri = table.at("103");
  EXPECT_EQ(ahri.Version, "15.12.1");
  EXPECT_EQ(ahri.Title, "a Raposa de Nove Caudas");
  EXPECT_TRUE(ahri.Blurb.starts_with("A liga\xC3\xA7\xC3\xA3o de Ahri")) << ahri.Blurb;
  EXPECT_EQ(ahri.Info.Magic, 8);
  EXPECT_EQ(ahri.Info.Difficulty, 5);
  EXPECT_EQ(ahri.Image.Full, "Ahri.png");
  EXPECT_EQ(ahri.Image.X, 48);
  EXPECT_EQ(ahri.Image.H, 48);
  EXPECT_EQ(ahri.Tags, (std::vector<std::string>{"Mage", "Assassin"}));
  EXPECT_EQ(ahri.Partype, "Mana");
  EXPECT_EQ(ahri.Stats.Hp, 590);
  EXPECT_EQ(ahri.Stats.Mpperlevel, 25);
  EXPECT_EQ(ahri.Stats.Armorperlevel, 4.2);
  EXPECT_EQ(ahri.Stats.Hpregen, 0);
  EXPECT_EQ(ahri.Stats.Hpregenperlevel, 0);
  EXPECT_EQ(ahri.Stats.Mpregen, 8);
  EXPECT_EQ(ahri.Stats.Mpregenperlevel, 0);
  EXPECT_EQ(ahri.Stats.Attackdamage, 53);
  EXPECT_EQ(ahri.Stats.Attackdamageperlevel, 3);
  EXPECT_EQ(ahri.Stats.Attackspeed, 0.668);
}

// One unsuitable member costs only its own field; its neighbours are still filled.
TEST(ChampionsTest, EntriesAreReadLeniently) {
  Champion odd = BuildChampion(entry(
      R"({"key":"7","NAME":"Odd","title":5,"info":{"attack":1e2,"magic":-3.0,"defense":"x"},)"
      R"("tags":"Mage","image":[],"stats":{"hp":1e19,"armor":7,"crit":true,"attackspeed":"1"},)"
      R"("extra":{"deep":[1]}})"));
  EXPECT_EQ(odd.Key, "7");
  // The member is spelled "NAME" in the entry, so names match without regard to case.
  EXPECT_EQ(odd.Name, "Odd");
  EXPECT_EQ(odd.Title, "");
  // What counts is the value, not the notation: 1e2 is the whole number 100, and -3.0 below is -3.
  EXPECT_EQ(odd.Info.Attack, 100);
  EXPECT_EQ(odd.Info.Magic, -3);
  EXPECT_EQ(odd.Info.Defense, 0);
  // A lone text is not taken as a list of one tag.
  EXPECT_TRUE(odd.Tags.empty());
  // 1e19 is beyond a 64-bit integer, yet armor, which follows it in the same object, is still
  // read.
  EXPECT_EQ(odd.Stats.Hp, 0);
  EXPECT_EQ(odd.Stats.Armor, 7);
  // The text "1" is not converted to a number.
  EXPECT_EQ(odd.Stats.Attackspeed, 0);
}

TEST(ChampionsTest, EntryThatIsNotAnObjectGivesAnEmptyRecord) {
  // The array holds a proper entry, but it is not unwrapped, and the bare number 266 is not taken
  // as a key.
  for (const std::string text :
       {R"("Aatrox")", "266", "[{\"key\":\"266\"}]", "true", "false", "null"}) {
    Champion champion = BuildChampion(entry(text));
    EXPECT_EQ(champion.Key, "") << text;
    EXPECT_EQ(champion.Name, "") << text;
  }
}

TEST(ChampionsTest, ListDataMayBeMissingOrNullButNothingElse) {
  struct Case {
    std::string body;
    bool ok;
    // Members of Data before any record is built, so "B":5 counts too and the third case has 2.
    std::size_t entries;
  };
  const std::vector<Case> cases = {
      {R"({"type":"champion","version":"1"})", true, 0},
      {R"({"data":null,"type":null})", true, 0},
      {R"({"data":{"A":{"key":"1"},"B":5}} trailing)", true, 2},
      {R"({"DATA":{"A":{}}})", true, 1},
      {"null", true, 0},
      {R"({"data":[]})", false, 0},
      {R"({"data":"x"})", false, 0},
      {R"({"type":1})", false, 0},
      {R"({"format":{}})", false, 0},
      {R"({"version":["1"]})", false, 0},
      {R"({"data":{"A":1e400}})", false, 0},
      {"[]", false, 0},
      {"<html>", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    Result<ChampionListUnformatted> list = ReadChampionList(c.body);
    // Fatal, so that the entries of a failed list are never read.
    ASSERT_EQ(list.ok(), c.ok) << c.body;
    if (c.ok) {
      EXPECT_EQ(list->Data.size(), c.entries) << c.body;
    }
  }
}

// "A" and "B" share key "1" while "01" is a key of its own, so three entries leave two records.
// Which of the two stands is not checked here.
TEST(ChampionsTest, TwoEntriesWithOneKeyLeaveOneRecord) {
  Result<ChampionListUnformatted> list = ReadChampionList(
      R"({"data":{"A":{"key":"1","name":"A"},"B":{"key":"1","name":"B"},"C":{"key":"01"}}})");
  ASSERT_TRUE(list.ok());
  const auto table = tableOf(*list);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.count("1"), 1u);
  EXPECT_EQ(table.count("01"), 1u);
}

TEST(ChampionsTest, VersionLists) {
  struct Case {
    std::string body;
    bool ok;
    std::vector<std::string> versions;
  };
  // A null element becomes an empty text and keeps its place, whereas a number fails the whole
  // list. Text after the closing bracket is ignored, and a bare null reads as an empty list.
  const std::vector<Case> cases = {
      {R"(["15.12.1","15.11.1","lolpatch_3.7"])", true, {"15.12.1", "15.11.1", "lolpatch_3.7"}},
      {R"(["1",null,"2"] [)", true, {"1", "", "2"}},
      {"[]", true, {}},
      {"null", true, {}},
      {R"(["1",2])", false, {}},
      {R"({"0":"1"})", false, {}},
      {R"("15.12.1")", false, {}},
      {"<html></html>", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Result<std::vector<std::string>> versions = ReadVersions(c.body);
    ASSERT_EQ(versions.ok(), c.ok) << c.body;
    // The expected versions of a failing case are placeholders and are not compared.
    if (c.ok) {
      EXPECT_EQ(*versions, c.versions) << c.body;
    }
  }
}

}  // namespace
}  // namespace varlo::datadragon::models
