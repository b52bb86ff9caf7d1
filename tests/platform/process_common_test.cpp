#include "platform/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

using testing::kPathListSeparator;
using testing::ScopedEnv;
using testing::ScratchFolder;

// PATH holds one folder, with the test child program in it as "child".
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { child = bin.copyTestChild("child"); }

  // The order of these members matters: path is initialised from bin.path(), so bin has to be
  // declared before it.
  ScratchFolder bin;
  std::filesystem::path child;
  ScopedEnv path{"PATH", testing::utf8(bin.path())};
};

TEST_F(ProcessTest, ArgumentsReachTheChildExactly) {
  // The Windows runner joins them into one command line that the child's C runtime splits again.
  const std::vector<std::string> args = {"plain",
                                         "",
                                         "two words",
                                         "tab\there",
                                         "quote\"inside",
                                         "\"",
                                         "\"\"",
                                         "trailing\\",
                                         "trailing\\\\",
                                         "back\\\"quote",
                                         "a\\\\\"b c",
                                         "multi\nline",
                                         "%PATH%",
                                         "^&|<>()",
                                         "C:\\Program Files\\x\\",
                                         "\\\\server\\sh",
                                         "--remoting-auth-token=Ab_9-z",
                                         "Jöran ΣΑΣ 中文"};
  // The leading "args" selects what the child does and is not part of the output compared below.
  std::vector<std::string> command = {"args"};
  command.insert(command.end(), args.begin(), args.end());
  auto output = runProgram("child", command);
  ASSERT_TRUE(output.ok()) << output.error().text();
  std::string expected;
  // A zero byte ends each argument, so an empty one still shows and a line break inside one cannot
  // pass for a boundary: "plain" and "" give "plain\0\0".
  for (const auto& arg : args) expected += arg + '\0';
  EXPECT_EQ(*output, expected);
}

TEST_F(ProcessTest, CapturesLargeOutputWholeAndDropsErrorOutput) {
  // Megabytes on both streams: neither may fill up and block the child.
  auto output = runProgram("child", {"output", "3000000"});
  ASSERT_TRUE(output.ok()) << output.error().text();
  // Comparing the whole text catches a lost tail as well as error output mixed in.
  EXPECT_EQ(*output, std::string(3000000, 'x'));
}

TEST_F(ProcessTest, ChildGetsEmptyInput) {
  auto output = runProgram("child", {"stdin"});
  ASSERT_TRUE(output.ok()) << output.error().text();
  EXPECT_EQ(*output, "0");
}

TEST_F(ProcessTest, NonZeroExitStatusIsAnError) {
  // 255 is the largest status that a POSIX exit can report.
  for (const char* status : {"1", "3", "255"}) {
    auto output = runProgram("child", {"exit", status});
    ASSERT_FALSE(output.ok());
    EXPECT_EQ(output.error().text(), std::string("exit status ") + status);
  }
}

TEST_F(ProcessTest, LooksOnlyInTheAbsoluteFoldersOfPath) {
  ScratchFolder cwd;
  // "planted" exists only in the working folder, so finding it would prove that this folder was
  // searched. The second copy of "child" competes with the one in bin.
  cwd.copyTestChild("planted");
  cwd.copyTestChild("child");
  testing::ScopedWorkingFolder inside(cwd.path());
  const std::string sep(1, kPathListSeparator);

  // With ":" as separator this is ":.::bin", whose entries are empty, ".", empty and "bin". None
  // is absolute, so "child" must not be found although it lies in the working folder.
  ScopedEnv relative("PATH", sep + "." + sep + sep + "bin");
  EXPECT_FALSE(findInPath("child").ok());
  auto missing = runProgram("child", {"exit", "0"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text().find("child"), std::string::npos) << missing.error().text();

  ScopedEnv mixed("PATH", "." + sep + testing::utf8(bin.path()));
  auto found = findInPath("child");
  ASSERT_TRUE(found.ok()) << found.error().text();
  // The "." comes first in PATH, so a lookup that honoured it would return the other copy.
  // equivalent compares the files themselves, not how their paths are spelled.
  EXPECT_TRUE(std::filesystem::equivalent(*found, child)) << *found;
  EXPECT_FALSE(findInPath("planted").ok());
}

TEST_F(ProcessTest, StartProgramPassesEachArgumentWholeAndDoesNotWait) {
  bin.copyTestChild("explorer");
  const std::vector<std::string> args = {"C:\\Users\\Jöran Ö\\Documents\\VarloData",
                                         "a;b & c | %PATH% $HOME `x`", "trailing\\"};
  auto started = startProgram("explorer", args);
  ASSERT_TRUE(started.ok()) << started.error().text();
  const auto recorded = bin.path() / "arguments";
  // The child runs on by itself; it tells what it was given through the file.
  testing::waitForFile(recorded);
  std::string expected;
  for (const auto& arg : args) expected += arg + '\0';
  EXPECT_EQ(testing::readFile(recorded), expected);

  auto missing = startProgram("no-such-program", {});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text().find("no-such-program"), std::string::npos);
}

TEST_F(ProcessTest, RefusesNamesWithAFolder) {
  for (const char* name : {"", "./child", "sub/child"}) {
    EXPECT_FALSE(findInPath(name).ok()) << name;
  }
#ifdef _WIN32
  // Windows has more ways to name a folder: the backslash, and a drive letter, which "C:child"
  // uses without any separator.
  for (const char* name : {".\\child", "C:child", "C:\\child"}) {
    EXPECT_FALSE(findInPath(name).ok()) << name;
  }
  // A name with its extension is taken as it is.
  auto withExtension = findInPath("child.exe");
  ASSERT_TRUE(withExtension.ok()) << withExtension.error().text();
  EXPECT_TRUE(std::filesystem::equivalent(*withExtension, child));
#endif
}

}  // namespace
}  // namespace varlo::platform
