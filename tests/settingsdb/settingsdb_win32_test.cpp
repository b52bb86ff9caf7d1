#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settingsdb/settingsdb.hpp"
#include "support/scratch.hpp"

namespace varlo::settingsdb {
namespace {

// Windows opens "Ahri.json" for "ahri.json", the file that champion select reads for Ahri: the
// store lists it under that name, and shows and removes it by it.
TEST(SavedNamesTest, AFileNamedInOtherLettersIsListedUnderTheNameThatReadsIt) {
  testing::ScratchFolder folder;
  folder.write("Ahri.json", "{}");
  folder.write("KAI'SA.JSON", "");
  folder.write("zed.json", "");
  folder.write("Notes.txt", "");
  testing::ScopedWorkingFolder inFolder(folder.path());
  SettingsDB store(testing::utf8(folder.path()), opsys::Current());

  auto names = store.SavedNames();
  ASSERT_TRUE(names.ok()) << names.error().text();
  EXPECT_EQ(*names, (std::vector<std::string>{"ahri", "kai'sa", "zed"}));
  auto read = store.ReadFile("ahri");
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(*read, std::optional<std::string>("{}"));
}

}  // namespace
}  // namespace varlo::settingsdb
