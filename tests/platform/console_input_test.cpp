// Waiting for standard input: bytes, the end of input, and the stop signal, whether it was raised
// before the wait or during it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/console.hpp"

namespace varlo::platform {
namespace {

// Standard input replaced by a pipe that the test writes to, restored at the end.
class PipedStdinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(fds_), 0);
    saved_ = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(fds_[0], STDIN_FILENO), STDIN_FILENO);
    ::close(fds_[0]);
  }
  void TearDown() override {
    closeInput();
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  void type(const char* text) { ASSERT_GT(::write(fds_[1], text, std::strlen(text)), 0); }
  void closeInput() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

InputByte read(const StopSignal& stop) {
  auto got = readInputByte(stop);
  EXPECT_TRUE(got) << got.error().text();
  return got ? *got : InputByte{};
}

TEST_F(PipedStdinTest, GivesBytesOneAtATimeThenTheEnd) {
  StopSignal stop;
  type("a\n");
  closeInput();
  EXPECT_EQ(read(stop).value, 'a');
  EXPECT_EQ(read(stop).value, '\n');
  EXPECT_EQ(read(stop).kind, InputByte::Kind::End);
}

TEST_F(PipedStdinTest, StopRaisedBeforeOrDuringTheWaitEndsItAndLaterWaitsStillRead) {
  StopSignal before;
  before.raise();
  EXPECT_EQ(read(before).kind, InputByte::Kind::Stopped);

  // Nothing is typed: only the raise from the other thread can end this wait.
  StopSignal during;
  std::thread raiser([&] { during.raise(); });
  EXPECT_EQ(read(during).kind, InputByte::Kind::Stopped);
  raiser.join();

  StopSignal fresh;
  type("z");
  EXPECT_EQ(read(fresh).value, 'z');
}

}  // namespace
}  // namespace varlo::platform
