// Waiting for standard input: bytes, the end of input, and the stop signal, whether it was raised
// before the wait or during it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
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

// Standard input replaced by a terminal, whose other side the test types into, restored at the
// end.
class TerminalStdinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    const int terminal = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    saved_ = ::dup(STDIN_FILENO);
    ASSERT_EQ(::dup2(terminal, STDIN_FILENO), STDIN_FILENO);
    ::close(terminal);
  }
  void TearDown() override {
    if (saved_ >= 0) {
      ::dup2(saved_, STDIN_FILENO);
      ::close(saved_);
    }
    if (master_ >= 0) ::close(master_);
  }
  void type(const char* text) { ASSERT_GT(::write(master_, text, std::strlen(text)), 0); }

  int master_ = -1;
  int saved_ = -1;
};

// Ctrl-D at the start of a line is the end-of-input key, and the terminal goes on after it.
TEST_F(TerminalStdinTest, TheEndOfInputKeyIsToldApartAndMoreCanBeTypedAfterIt) {
  StopSignal stop;
  type("\x04");
  EXPECT_EQ(read(stop).kind, InputByte::Kind::EndKey);
  type("a\n");
  EXPECT_EQ(read(stop).value, 'a');
  EXPECT_EQ(read(stop).value, '\n');
}

}  // namespace
}  // namespace varlo::platform
