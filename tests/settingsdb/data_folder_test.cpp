// Where the windows kind keeps its data: the folder under the user's name wherever it holds the
// data already or is the user's profile, and otherwise the one in the user's profile folder. On
// this system the "C:/Users/..." paths are relative, so the folders that exist lie in a scratch
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settingsdb/settingsdb.hpp"
#include "support/scratch.hpp"

namespace varlo::settingsdb {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderTest, WindowsKeepsTheFolderUnderTheUserNameOnlyWhereItHoldsOrIsTheProfile) {
  struct Case {
    const char* road;
    std::optional<std::string> profile;  // USERPROFILE; USERNAME is "alex"
    const char* existing;                // a folder made beforehand, if any
    std::string folder;
  };
  const std::string named = "C:/Users/alex/Documents/VarloData";
  const std::vector<Case> cases = {
      {"no profile named", std::nullopt, nullptr, named},
      {"an empty profile", "", nullptr, named},
      {"the profile under the user name", "C:\\Users\\alex", nullptr, named},
      {"in other letter case and slashes", "c:/USERS\\Alex", nullptr, named},
      {"a profile made beside a folder of that name", "C:\\Users\\alex.DESKTOP-1A2B3C", nullptr,
       "C:\\Users\\alex.DESKTOP-1A2B3C/Documents/VarloData"},
      {"someone else's folder under that name", "C:\\Users\\alex.DESKTOP-1A2B3C",
       "C:/Users/alex/Documents", "C:\\Users\\alex.DESKTOP-1A2B3C/Documents/VarloData"},
      {"a profile on another drive", "D:\\Profiles\\alex", nullptr,
       "D:\\Profiles\\alex/Documents/VarloData"},
      {"the data kept under the name before", "D:\\Profiles\\alex", named.c_str(), named},
      {"a longer name that begins with it", "C:\\Users\\alexander", nullptr,
       "C:\\Users\\alexander/Documents/VarloData"},
  };
  const opsys::OpSys windows{opsys::windows, "windows"};
  testing::ScopedEnv userName("USERNAME", "alex");
  for (const auto& c : cases) {
    testing::ScratchFolder scratch;
    testing::ScopedWorkingFolder working(scratch.path());
    if (c.existing) fs::create_directories(scratch.path() / c.existing);
    testing::ScopedEnv profile("USERPROFILE", c.profile);
    auto folder = DataFolderPath(windows);
    ASSERT_TRUE(folder) << c.road << ": " << folder.error().text();
    EXPECT_EQ(*folder, c.folder) << c.road;
  }
}

TEST(DataFolderTest, WindowsComparesTheProfileWithoutRegardToCaseBeyondAscii) {
  testing::ScratchFolder scratch;
  testing::ScopedWorkingFolder working(scratch.path());
  testing::ScopedEnv userName("USERNAME", "Jöran");
  testing::ScopedEnv profile("USERPROFILE", "C:\\USERS\\JÖRAN");
  auto folder = DataFolderPath(opsys::OpSys{opsys::windows, "windows"});
  ASSERT_TRUE(folder) << folder.error().text();
  EXPECT_EQ(*folder, "C:/Users/Jöran/Documents/VarloData");
}

}  // namespace
}  // namespace varlo::settingsdb
