// Both ways of waiting for console input, side by side: the one macOS uses (select) is held to the
// same results as the one Linux uses (poll).
#include "platform/readiness_posix.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace varlo::platform {
namespace {

struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) ::close(fd);
  }
  int read() const { return ends[0]; }
  void write() const { EXPECT_EQ(::write(ends[1], "x", 1), 1); }
  void closeWriteEnd() {
    ::close(ends[1]);
    ends[1] = -1;
  }
};

class ReadinessTest : public ::testing::TestWithParam<WaitCall> {
 protected:
  Readable wait(int input) {
    Readable ready;
    EXPECT_TRUE(waitReadable(GetParam(), input, wake.read(), ready)) << errno;
    return ready;
  }
  Pipe wake;
};

TEST_P(ReadinessTest, TellsWhichOfTheTwoCanBeRead) {
  Pipe input;
  input.write();
  Readable ready = wait(input.read());
  EXPECT_TRUE(ready.input);
  EXPECT_FALSE(ready.wake);

  Pipe empty;
  std::thread waker([&] { wake.write(); });
  ready = wait(empty.read());
  waker.join();
  EXPECT_FALSE(ready.input);
  EXPECT_TRUE(ready.wake);
}

// Devices and ended input wake the wait too: the read that follows tells what is there.
TEST_P(ReadinessTest, TheNullDeviceAndEndedInputCanBeRead) {
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  EXPECT_TRUE(wait(null).input);
  ::close(null);

  Pipe ended;
  ended.closeWriteEnd();
  EXPECT_TRUE(wait(ended.read()).input);
}

INSTANTIATE_TEST_SUITE_P(Calls, ReadinessTest, ::testing::Values(WaitCall::poll, WaitCall::select),
                         [](const auto& info) {
                           return info.param == WaitCall::poll ? "poll" : "select";
                         });

}  // namespace
}  // namespace varlo::platform
