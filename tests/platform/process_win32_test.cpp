#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process.hpp"
#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

// Explorer splits its command line at commas outside double quotes, by rules of its own: a folder
// handed to it must be quoted even where the C runtime's rules would need no quotes.
TEST(StartProgramTest, QuotesEveryArgumentForAFileManagersOwnReading) {
  testing::ScratchFolder bin;
  bin.copyTestChild("explorer");
  testing::ScopedEnv path{"PATH", testing::utf8(bin.path())};
  ASSERT_TRUE(startProgram("explorer", {"C:\\Users\\Doe,J\\Documents\\VarloData"}).ok());
  const auto recorded = bin.path() / "arguments";
  // The child runs on by itself; it tells what it was given through its files.
  testing::waitForFile(recorded);
  const std::string line = testing::readFile(bin.path() / "command-line");
  EXPECT_TRUE(line.ends_with("explorer.exe\" \"C:\\Users\\Doe,J\\Documents\\VarloData\"")) << line;
}

}  // namespace
}  // namespace varlo::platform
