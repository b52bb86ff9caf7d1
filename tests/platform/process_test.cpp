// Running programs on POSIX: what the child's environment holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/process.hpp"
#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

// A shell child looks its commands up in PATH as well: in the working directory (the data folder)
// when PATH has empty or relative entries, so it gets the absolute ones only.
TEST(ProcessPosixTest, ChildPathHoldsTheAbsoluteEntriesOnly) {
  ScratchFolder cwd;
  std::filesystem::create_directories(cwd.path() / "bin");
  cwd.writeScript("planted", "echo planted\n");
  cwd.writeScript("bin/planted", "echo planted in bin\n");
  testing::ScopedWorkingFolder inside(cwd.path());
  struct Case {
    std::string path;
    std::string childPath;
  };
  const Case cases[] = {
      {":/usr/bin:.:/bin:bin:", "/usr/bin:/bin"},
      {"/usr/bin::/bin", "/usr/bin:/bin"},
      {"/bin", "/bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedEnv path("PATH", c.path);
    auto output = runProgram("sh", {"-c", "planted; printf %s \"$PATH\""});
    ASSERT_TRUE(output.ok()) << output.error().text();
    EXPECT_EQ(*output, c.childPath);
  }
}

}  // namespace
}  // namespace varlo::platform
