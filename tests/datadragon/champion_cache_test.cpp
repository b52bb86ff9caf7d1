// The champion list kept on disk between starts of the program.
#include "datadragon/champion_cache.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/champion_lists.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::datadragon {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

const std::string kSmallList = R"({"type":"champion","data":{"Yone":{"key":"777","name":"Yone"}}})";

// The members are initialised in the order they are declared, and each path is built from the one
// before it, so scratch, data, file and cache must keep this order.
class ChampionCacheTest : public ::testing::Test {
 protected:
  // Fixes the mask so that the mode checks do not depend on the user's own: 0777 without 022 is
  // 0755 for folders, 0666 without 022 is 0644 for files.
  testing::ScopedUmask umask{022};
  testing::ScratchFolder scratch;
  // The data folder does not exist yet: the first save makes it.
  const fs::path data = scratch.path() / "Documents/VarloData";
  const fs::path file = data / "cache/champion-list";
  ChampionCache cache{cacheFolderIn(data.string())};
};

TEST_F(ChampionCacheTest, ASavedListIsKeptAsServedAndReadBackWithItsVersion) {
  const std::string served = testing::englishChampionList();
  ASSERT_TRUE(cache.Save("15.12.1", served).ok());
  EXPECT_EQ(cache.filePath(), file.string());
  // The file is the version, one line feed, then the list byte for byte. Writing the parsed list
  // out again would break this check.
  EXPECT_EQ(readFile(file), "15.12.1\n" + served);
  EXPECT_EQ(testing::modeOf(data), 0755);
  EXPECT_EQ(testing::modeOf(data / "cache"), 0755);
  EXPECT_EQ(testing::modeOf(file), 0644);

  auto saved = cache.Load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->version, "15.12.1");
  EXPECT_EQ(saved->table.size(), 170u);
  // The table is keyed by the champion's "key" value, a number kept as text, and not by its name
  // in the JSON object.
  EXPECT_EQ(saved->table.at("20").Name, "Nunu & Willump");

  // Only the newest version is kept, and nothing but the one file.
  ASSERT_TRUE(cache.Save("15.13.1", kSmallList).ok());
  EXPECT_EQ(readFile(file), "15.13.1\n" + kSmallList);
  EXPECT_EQ(testing::namesIn(data), std::vector<std::string>{"cache"});
  EXPECT_EQ(testing::namesIn(data / "cache"), std::vector<std::string>{"champion-list"});
  saved = cache.Load();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->version, "15.13.1");
  EXPECT_EQ(saved->table.size(), 1u);
}

TEST_F(ChampionCacheTest, AMissingUnreadableOrDamagedFileCountsAsNoList) {
  struct Case {
    const char* what;
    std::optional<std::string> content;  // nullopt: a folder stands in the file's place
  };
  // The first line feed ends the version, and both parts must be usable. A carriage return before
  // it is refused, not trimmed. The raw strings that run over two lines carry that line feed in
  // their line break.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"a version alone", "15.12.1"},
      {"a version and a line feed", "15.12.1\n"},
      {"no version", "\n" + kSmallList},
      {"a carriage return in the version", "15.12.1\r\n" + kSmallList},
      {"a list cut short", "15.12.1\n" + kSmallList.substr(0, kSmallList.size() / 2)},
      {"not JSON", "15.12.1\n<html>Service Unavailable</html>"},
      {"a list without champions", R"(15.12.1
{"type":"champion","data":{}})"},
      {"a list without data", "15.12.1\n{}"},
      {"data that is no object", R"(15.12.1
{"data":[]})"},
      {"a folder", std::nullopt},
  };
  EXPECT_FALSE(cache.Load().has_value()) << "no file at all";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, as the one before may have left a file or a folder under the same
    // name.
    fs::remove_all(data / "cache");
    fs::create_directories(data / "cache");
    if (c.content) {
      scratch.write("Documents/VarloData/cache/champion-list", *c.content);
    } else {
      fs::create_directory(file);
    }
    EXPECT_FALSE(cache.Load().has_value());
  }
  // A damaged file is replaced by the next save.
  fs::remove_all(data / "cache");
  fs::create_directories(data / "cache");
  scratch.write("Documents/VarloData/cache/champion-list", "15.12.1\n{\"data\":");
  ASSERT_TRUE(cache.Save("15.12.1", kSmallList).ok());
  ASSERT_TRUE(cache.Load().has_value());
}

TEST_F(ChampionCacheTest, TheVersionNeverNamesAFile) {
  // A version is the service's text: whatever it holds, the list goes to the one file.
  for (const std::string& version :
       std::vector<std::string>{"../../default", "/tmp/x", "a\\b:c", "..", "15.12.1 beta"}) {
    SCOPED_TRACE(version);
    ASSERT_TRUE(cache.Save(version, kSmallList).ok());
    EXPECT_EQ(readFile(file), version + "\n" + kSmallList);
    // The version comes back exactly as given, slashes and blanks included.
    EXPECT_EQ(cache.Load()->version, version);
    EXPECT_EQ(testing::namesIn(data), std::vector<std::string>{"cache"});
    EXPECT_EQ(testing::namesIn(data / "cache"), std::vector<std::string>{"champion-list"});
  }
  // One that cannot stand on the first line is refused, and the kept list stays.
  for (const std::string& version : {std::string(""), std::string("15.12.1\n{}"),
                                     std::string("15\r"), std::string("15\0x", 4)}) {
    // A line end inside the version would move the border between version and list: "15.12.1\n{}"
    // would read back as 15.12.1 with a list starting at {}. The NUL case passes its length, 4,
    // because without it the string would stop at "15" and be accepted.
    EXPECT_FALSE(cache.Save(version, kSmallList).ok());
    // The version expected here is the last one saved by the loop above, so a new entry at the end
    // of that list changes this line too.
    EXPECT_EQ(readFile(file), "15.12.1 beta\n" + kSmallList);
  }
}

TEST_F(ChampionCacheTest, ASaveThatCannotMakeItsFolderFailsAndWritesNothing) {
  fs::create_directories(data.parent_path());
  // A regular file where the data folder belongs makes creating the folder fail whatever rights
  // the user has.
  scratch.write("Documents/VarloData", "a regular file");
  EXPECT_FALSE(cache.Save("15.12.1", kSmallList).ok());
  EXPECT_EQ(readFile(data), "a regular file");
  // Loading through a path whose parent is a file gives no list, just as a missing file does.
  EXPECT_FALSE(cache.Load().has_value());
}

}  // namespace
}  // namespace varlo::datadragon
