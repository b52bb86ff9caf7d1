#include "ui/spelling.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::ui {
namespace {

TEST(Characters, DecodesUtf8AndRepairsBadBytes) {
  EXPECT_EQ(characters("ahri"), U"ahri");
  EXPECT_EQ(characters("리 신"), U"리 신");
  EXPECT_EQ(characters("a\xFF"
                       "b\xC3"),
            U"a\uFFFDb\uFFFD");
  EXPECT_EQ(characters(""), U"");
}

TEST(EditDistance, CountsInsertsDeletesReplacementsAndSwapsOfNeighbours) {
  struct Case {
    std::u32string a, b;
    std::size_t edits;
    std::size_t weighted;  // a change costing 2, a swap 1
  };
  const std::vector<Case> cases = {
      {U"", U"", 0, 0},
      {U"ahri", U"ahri", 0, 0},
      {U"", U"abc", 3, 6},
      {U"abc", U"", 3, 6},
      {U"ahir", U"ahri", 1, 1},     // swap
      {U"ahir", U"azir", 1, 2},     // replace
      {U"zed", U"zedd", 1, 2},      // insert
      {U"teemoo", U"teemo", 1, 2},  // delete
      {U"ahir", U"jhin", 2, 4},
      {U"ca", U"abc", 3, 6},     // no character is edited twice: not a swap and then an insert
      {U"abcd", U"badc", 2, 2},  // two swaps
      {U"리신", U"신리", 1, 1},  // characters, not bytes
      {U"kayl", U"kayle", 1, 2},
      {U"kayl", U"kayn", 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " / " + std::string(c.b.begin(), c.b.end()));
    EXPECT_EQ(editDistance(c.a, c.b), c.edits);
    EXPECT_EQ(editDistance(c.b, c.a), c.edits);
    EXPECT_EQ(editDistance(c.a, c.b, EditCosts{2, 1}), c.weighted);
  }
}

}  // namespace
}  // namespace varlo::ui
