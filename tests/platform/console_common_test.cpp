#include "platform/console.hpp"

#include <gtest/gtest.h>

namespace varlo::platform {
namespace {

TEST(ConsoleTest, PrintsUtf8LinesUnchangedWhenOutputIsNotAConsole) {
  ::testing::internal::CaptureStdout();
  printLine("C:/Users/Jöran/Documents/VarloData");
  printLine("ΣΑΣ 中文");
  printLine("");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "C:/Users/Jöran/Documents/VarloData\nΣΑΣ 中文\n\n");
}

// On Windows the C runtime's text mode would add a carriage return before each line feed.
TEST(ConsoleTest, WritesLogBytesToStandardErrorUnchanged) {
  ::testing::internal::CaptureStderr();
  writeError("2025/06/14 18:03:22 Error with user interface\n");
  writeError("Jöran\n\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "2025/06/14 18:03:22 Error with user interface\nJöran\n\n");
}

}  // namespace
}  // namespace varlo::platform
