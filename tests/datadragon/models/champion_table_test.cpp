/*
 * Checks ReadChampionTable against a second way to the same result: ReadChampionList parses the
 * list, then BuildChampion turns its entries one by one into records. Both results are flattened
 * to maps of text, so that one EXPECT_EQ compares records and error messages alike. Equality alone
 * would also hold if both routes failed in the same way, so chosen bodies get fixed expectations
 * as well.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "datadragon/models/champions.hpp"
#include "json/json.hpp"
#include "support/scratch.hpp"

namespace varlo::datadragon::models {
namespace {

// Flattens a record into one line, so that a mismatch prints as readable text. A field left out
// here would escape the comparison of the two routes.
std::string describe(const Champion& c) {
  std::string text = c.Version + "|" + c.ID + "|" + c.Key + "|" + c.Name + "|" + c.Title + "|" +
                     c.Blurb + "|" + c.Partype + "|";
  for (const std::string& tag : c.Tags) text += tag + ",";
  for (std::int64_t n : {c.Info.Attack, c.Info.Defense, c.Info.Magic, c.Info.Difficulty}) {
    text += std::to_string(n) + ",";
  }
  text += c.Image.Full + "," + c.Image.Sprite + "," + c.Image.Group + ",";
  for (std::int64_t n : {c.Image.X, c.Image.Y, c.Image.W, c.Image.H})
    text += std::to_string(n) + ",";
  const Stats& s = c.Stats;
  for (std::int64_t n : {s.Hp, s.Hpperlevel, s.Mp, s.Mpperlevel, s.Movespeed, s.Armor, s.Spellblock,
                         s.Attackrange, s.Hpregen, s.Hpregenperlevel, s.Mpregen, s.Mpregenperlevel,
                         s.Crit, s.Critperlevel, s.Attackdamage, s.Attackdamageperlevel}) {
    text += std::to_string(n) + ",";
  }
  // Written as JSON numbers because std::to_string keeps six decimals: 0.0000001 would read
  // 0.000000, and small differences between the routes would vanish.
  for (double n : {s.Armorperlevel, s.Spellblockperlevel, s.Attackspeedperlevel, s.Attackspeed}) {
    text += *json::write(json::Value(n)) + ",";
  }
  return text;
}

// The table as text, key by key; or the error.
std::map<std::string, std::string> describe(const Result<ChampionTable>& table) {
  // A failure becomes a map with the single entry "error", so two failures are equal only when
  // their messages are.
  if (!table) return {{"error", table.error().text()}};
  std::map<std::string, std::string> out;
  // The ordered map makes the comparison independent of the order in which the table is walked.
  for (const auto& [key, champion] : *table) out[key] = describe(champion);
  return out;
}

// Reading the list generically, then building each entry in the order of the data.
Result<ChampionTable> genericTable(std::string_view body) {
  Result<ChampionListUnformatted> list = ReadChampionList(body);
  if (!list) return list.error();
  ChampionTable table;
  for (const json::Member& entry : list->Data.members()) {
    Champion champion = BuildChampion(entry.value);
    // Copied out first, since the champion is moved from in the call that also needs the key.
    std::string key = champion.Key;
    // A later entry with the same key replaces the earlier one. Entries that are no object give an
    // empty key and so share the record under "".
    table.insert_or_assign(std::move(key), std::move(champion));
  }
  return table;
}

TEST(ChampionTableTest, RealListGivesWhatTheGenericRouteGives) {
  const std::string pretty =
      varlo::testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json");
  // The same data without the file's own layout, so that both routes also meet a body as the
  // writer lays it out.
  const std::string compact = *json::write(*json::parse(pretty, json::ReadMode::Strict));
  for (const std::string& body : {pretty, compact}) {
    const auto table = describe(ReadChampionTable(body));
    // Rules out two equal failures, which would give maps of size 1.
    EXPECT_EQ(table.size(), 170u);
    EXPECT_EQ(table, describe(genericTable(body)));
  }
}

// Bodies 0, 1, 2, 4 and 19 are used again by index below the loop, so a new body put before one of
// them shifts what those checks read.
TEST(ChampionTableTest, OddListsGiveWhatTheGenericRouteGives) {
  const std::vector<std::string> bodies = {
      // Numbers as doubles hold them.
      R"({"data":{"A":{"key":"1","stats":{"hp":340.0,"mp":3.4e2,"crit":2.5,"armor":)"
      R"(9007199254740993,"movespeed":1e19,"attackspeed":0.5,"armorperlevel":-0.0}}}})",
      // Entries of one name: the later stands; of one key: the later name in byte order stands.
      R"({"data":{"A":{"key":"1","name":"first"},"A":{"key":"2","name":"second"}}})",
      R"({"data":{"b":{"key":"1","name":"b"},"B":{"key":"1","name":"B"},"a":{"key":"1"}}})",
      // Members of one entry that fold to one field, or repeat.
      R"({"data":{"A":{"key":"1","Key":"2","NAME":"n","name":"m"}}})",
      R"({"data":{"A":{"key":"1","key":5}}})",
      R"({"data":{"A":{"key":"1","info":{"attack":1,"attack":2.5},"Info":{"magic":3}}}})",
      R"({"data":{"A":{"k\u0065y":"1","n\u0061me":"escaped"}}})",
      // Values that do not suit their fields, and entries that are no object.
      R"({"data":{"A":{"key":"1","title":5,"tags":["a",null,5],"image":[],"stats":"x"}}})",
      R"({"data":{"A":{"key":"1","tags":"Mage"},"B":"x","C":null,"D":[1],"E":true}})",
      R"({"data":{"A":{"key":"1","extra":{"deep":[1,2]},"name":"a\u0000b"}}})",
      "{\"data\":{\"A\":{\"key\":\"1\",\"name\":\"bad \xFF byte\"}}}",
      // The list's own members.
      R"({"type":"champion","format":null,"version":"1","extra":[1e400],"data":{"A":{"key":"1"}}})",
      R"({"DATA":{"A":{"key":"1"}}})",
      R"({"data":{"A":{"key":"1"}},"data":null})",
      R"({"data":null,"data":{"A":{"key":"1"}}})",
      R"({"data":{"A":{"key":"1"}},"Data":{"B":{"key":"2"}}})",
      R"({"data":{}} trailing)",
      R"({"type":"x"})",
      "null",
      // Failures.
      R"({"data":{"A":{"key":"1","extra":[1e400]}}})",
      R"({"data":{"A":{"key":"1","title":-1e400}}})",
      R"({"data":{"A":{"key":"1","stats":{"hp":1e400}}}})",
      R"({"data":{"A":1e400}})",
      R"({"data":[]})",
      R"({"type":1,"data":{}})",
      R"({"version":["1"]})",
      R"({"data":{"A":{"key":"1"}}}x)",
      R"({"data":{"A":{"key":"1"}})",
      "[]",
      "",
      "<html>",
  };
  for (const std::string& body : bodies) {
    EXPECT_EQ(describe(ReadChampionTable(body)), describe(genericTable(body))) << body;
  }

  Result<ChampionTable> numbers = ReadChampionTable(bodies[0]);
  ASSERT_TRUE(numbers.ok());
  const Stats& stats = numbers->at("1").Stats;
  EXPECT_EQ(stats.Hp, 340);
  EXPECT_EQ(stats.Mp, 340);
  // A fraction does not fit an integer field: 2.5 leaves 0 and is not cut to 2.
  EXPECT_EQ(stats.Crit, 0);
  // 2^53 + 1 has no double of its own and rounds to 2^53, so integers pass through a double here
  // too.
  EXPECT_EQ(stats.Armor, 9007199254740992);
  // 1e19 exceeds the largest 64-bit integer, about 9.22e18, and the field stays 0.
  EXPECT_EQ(stats.Movespeed, 0);
  EXPECT_EQ(stats.Attackspeed, 0.5);
  EXPECT_EQ(describe(ReadChampionTable(bodies[1])).count("2"), 1u);
  // In byte order the names run B, a, b, so "b" is stored last. In the order of the text "a" would
  // be last and the name empty.
  EXPECT_EQ(ReadChampionTable(bodies[2])->at("1").Name, "b");
  // The repeated key is the number 5, which replaces "1" but is no text, so the record lands under
  // the empty key.
  EXPECT_EQ(ReadChampionTable(bodies[4])->at("").Name, "");
  // 1e400 overflows a double and fails the whole list, even inside a member that no field takes.
  EXPECT_FALSE(ReadChampionTable(bodies[19]).ok());
}

TEST(ChampionTableTest, DeepEntriesFailAsTheGenericRouteDoes) {
  // Three objects surround the value of "extra", so 509 brackets reach 512 levels; the second body
  // adds one more for 513.
  const std::string deep = std::string(509, '[') + std::string(509, ']');
  for (const std::string& body : {R"({"data":{"A":{"key":"1","extra":)" + deep + "}}}",
                                  R"({"data":{"A":{"key":"1","extra":[)" + deep + "]}}}"}) {
    EXPECT_EQ(describe(ReadChampionTable(body)), describe(genericTable(body)));
  }
  // Pins 512 levels as readable, which the loop cannot show, as it passes when both routes fail
  // alike.
  EXPECT_TRUE(ReadChampionTable(R"({"data":{"A":{"key":"1","extra":)" + deep + "}}}").ok());
}

}  // namespace
}  // namespace varlo::datadragon::models
