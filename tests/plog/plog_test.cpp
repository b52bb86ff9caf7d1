/*
 * Captures what the logger writes to standard error and checks it line by line. Each line must
 * carry a date and time before its text, end in exactly one line break and stay whole when two
 * threads log at once. The detailed message given to the backup and fatal calls must not appear in
 * that output. The fatal call ends the process, so it is tested in a child process.
 */
#include "plog/plog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace varlo::plog {
namespace {

// Group 1 is the text after the date and time. It is used with regex_match, so the whole line has
// to fit.
const std::regex kLine(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} (.*))");

// A final line break adds no empty entry, but a blank line in between does, so a doubled line
// break shows up in the number of lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LoggerTest, PrefixesDateAndTimeAndEndsEachLineOnce) {
  ::testing::internal::CaptureStderr();
  Println("unable to set keybindings");
  // This message brings its own line break, and the logger must not add a second.
  Println("Background process quit\n");
  ErrorfWithBackup("Error with user interface\n", "console failed: %s", "the s3cret detail");
  const std::string logged = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(logged.find("s3cret"), std::string::npos);
  EXPECT_EQ(logged.back(), '\n');
  const auto lines = linesOf(logged);
  const std::vector<std::string> texts = {"unable to set keybindings", "Background process quit",
                                          "Error with user interface"};
  ASSERT_EQ(lines.size(), texts.size()) << logged;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, kLine)) << lines[i];
    EXPECT_EQ(match[1], texts[i]);
  }
}

TEST(LoggerTest, LinesFromTwoThreadsNeverMix) {
  // Each line holds 300 equal letters, so a piece of the other thread's line inside it would match
  // neither text.
  const std::string a(300, 'a'), b(300, 'b');
  ::testing::internal::CaptureStderr();
  std::thread other([&] {
    for (int i = 0; i < 500; ++i) Println(a);
  });
  for (int i = 0; i < 500; ++i) Println(b);
  other.join();
  const auto lines = linesOf(::testing::internal::GetCapturedStderr());
  // Two threads with 500 lines each: a lost or split line changes the total.
  ASSERT_EQ(lines.size(), 1000u);
  for (const auto& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, kLine));
    EXPECT_TRUE(match[1] == a || match[1] == b);
  }
}

TEST(LoggerDeathTest, FatalWritesOnlyTheCodeAndExitsWithStatusOne) {
  // Nothing but the one line: neither the detailed message nor its arguments.
  EXPECT_EXIT(FatalfWithCode("101", "no versions: %s", "the s3cret detail"),
              ::testing::ExitedWithCode(1),
              ::testing::MatchesRegex("[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                      "Fatal error, closing program\\. Code: 101\n"));
}

}  // namespace
}  // namespace varlo::plog
