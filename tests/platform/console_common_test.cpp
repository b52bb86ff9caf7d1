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

}  // namespace
}  // namespace varlo::platform
