// Running programs on POSIX: what the child's environment holds.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A started program gets its three standard streams and nothing else: not the descriptors that
// Varlo holds open without close-on-exec (libcurl's connections to the client, say).
TEST(ProcessPosixTest, AChildGetsItsStandardStreamsAndNoOtherDescriptor) {
  ScratchFolder bin;
  bin.copyTestChild("child");
  bin.copyTestChild("xdg-open");
  ScopedEnv path("PATH", bin.path().string());
  int inherited[2];
  ASSERT_EQ(::pipe(inherited), 0);
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);

  auto listed = runProgram("child", {"descriptors"});
  ASSERT_TRUE(listed.ok()) << listed.error().text();
  EXPECT_EQ(*listed, "0 1 2 ");
  ASSERT_TRUE(startProgram("xdg-open", {"/folder"}).ok());
  ASSERT_TRUE(testing::waitForFile(bin.path() / "arguments"));
  EXPECT_EQ(testing::readFile(bin.path() / "descriptors"), "0 1 2 ");
  for (int fd : {inherited[0], inherited[1], socket}) ::close(fd);
}

}  // namespace
}  // namespace varlo::platform
