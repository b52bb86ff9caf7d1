// Standard streams that the program was started without are opened on the null device at once,
// before any file or socket could take their descriptors.
#include "platform/standard_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace varlo::platform {
namespace {

struct Seen {
  bool open = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool nullDevice = false;
  int access = -1;
};

Seen look(int fd, const struct stat& null) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev,
          ::fcntl(fd, F_GETFL) & O_ACCMODE};
}

TEST(StandardStreamsTest, ClosedOnesAreOpenedOnTheNullDeviceAndOpenOnesAreKept) {
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  const std::vector<std::set<int>> cases = {{}, {0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE("closed: " + std::to_string(closed.size()) + " starting with " +
                 std::to_string(closed.empty() ? -1 : *closed.begin()));
    int saved[3];
    Seen before[3], after[3];
    for (int fd = 0; fd < 3; ++fd) {
      saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
      ASSERT_GE(saved[fd], 10);
      before[fd] = look(fd, null);
    }
    for (int fd : closed) ::close(fd);
    // Nothing may be written to the test's own streams until they are back.
    openMissingStandardStreams();
    for (int fd = 0; fd < 3; ++fd) after[fd] = look(fd, null);
    for (int fd = 0; fd < 3; ++fd) {
      ::dup2(saved[fd], fd);
      ::close(saved[fd]);
    }

    for (int fd = 0; fd < 3; ++fd) {
      SCOPED_TRACE("descriptor " + std::to_string(fd));
      ASSERT_TRUE(after[fd].open);
      if (closed.contains(fd)) {
        EXPECT_TRUE(after[fd].nullDevice);
        EXPECT_EQ(after[fd].access, fd == 0 ? O_RDONLY : O_WRONLY);
      } else {
        EXPECT_EQ(after[fd].device, before[fd].device);
        EXPECT_EQ(after[fd].inode, before[fd].inode);
      }
    }
  }
}

}  // namespace
}  // namespace varlo::platform
