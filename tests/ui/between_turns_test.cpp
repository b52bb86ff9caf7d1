#include "ui/between_turns.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace varlo::ui {
namespace {

using namespace std::chrono_literals;
using platform::InputByte;

// Input that gives `text` and then waits, like a terminal, until the stop signal is raised, or
// ends like a closed pipe. "\x01" stands for a line begun at a Windows console: the next wait
// reads it, and cuts it short if its stop signal is raised.
class WaitingLines {
 public:
  WaitingLines(std::string text, bool ends) : text_(std::move(text)), ends_(ends) {}

  Console console{[this](const platform::StopSignal& stop) -> Result<InputByte> {
    if (begun_) {
      begun_ = false;
      if (stop.raised()) return InputByte{InputByte::Kind::Cut, 0};
    }
    if (at_ < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[at_++]);
      if (byte != 0x01) return InputByte{InputByte::Kind::Byte, byte};
      begun_ = true;
      return InputByte{InputByte::Kind::LineBegun, 0};
    }
    given = true;
    if (ends_) return InputByte{InputByte::Kind::End, 0};
    while (!stop.waitFor(1ms)) {
    }
    return InputByte{InputByte::Kind::Stopped, 0};
  }};

  std::atomic<bool> given = false;  // all of the text has been read

 private:
  std::string text_;
  bool ends_;
  std::size_t at_ = 0;
  bool begun_ = false;
};

// Each line typed while no turn runs is answered at once; an empty line is not, and input that
// ends leaves the wait to its end.
TEST(AnswerLinesWhileWaiting, AnswersEachLineAtOnceUntilTheWaitIsOver) {
  struct Case {
    const char* name;
    std::string text;
    bool ends;
    bool waitForInput;  // the time is up only once the input has all been read
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"lines, one of them empty", "Ahri\n\n  Lee Sin \n", false, true, "open it\nopen it\n"},
      {"input that ends", "Lux\n", true, true, "open it\n"},
      {"nothing typed", "", false, false, ""},
      {"a line begun when the time is up is finished",
       "\x01"
       "Ahri\n",
       false, false, "open it\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaitingLines input(c.text, c.ends);
    std::vector<std::chrono::seconds> waits;
    std::atomic<bool> waited = false;
    ::testing::internal::CaptureStdout();
    AnswerLinesWhileWaiting(
        input.console, 15s,
        [&](std::chrono::seconds duration) {
          waits.push_back(duration);
          for (int i = 0; c.waitForInput && i < 5000 && !input.given; ++i) {
            std::this_thread::sleep_for(1ms);
          }
          waited = true;
        },
        [] { return std::string("open it"); });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_TRUE(waited);
    EXPECT_EQ(waits, std::vector<std::chrono::seconds>{15s});
  }
}

}  // namespace
}  // namespace varlo::ui
