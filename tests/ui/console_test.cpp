#include "ui/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varlo::ui {
namespace {

using platform::InputByte;

// A console over fixed text; it reports the stop signal only while waiting, as standard input does.
struct TextInput {
  std::string text;
  std::size_t at = 0;
  Console console{[this](const platform::StopSignal& stop) -> Result<InputByte> {
    if (at < text.size())
      return InputByte{InputByte::Kind::Byte, static_cast<unsigned char>(text[at++])};
    if (stop.raised()) return InputByte{InputByte::Kind::Stopped, 0};
    return InputByte{InputByte::Kind::End, 0};
  }};
  explicit TextInput(std::string t) : text(std::move(t)) {}
};

// Reads lines until the end of input and lists what each read gave ("!" marks a failure, braces a
// line of several words).
std::vector<std::string> readAll(const std::string& text) {
  TextInput input(text);
  platform::StopSignal never;
  std::vector<std::string> seen;
  for (;;) {
    auto word = input.console.ReadWord(never);
    if (!word) {
      seen.push_back("!");
      if (input.console.Ended()) return seen;
      continue;
    }
    seen.push_back(word->severalWords ? "{" + *word->word + "}" : *word->word);
  }
}

TEST(ConsoleWordRule, ReadsOneWordPerLine) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> reads;
  };
  const std::vector<Case> cases = {
      {"plain lines", "Ahri\ndefault\n", {"Ahri", "default", "!"}},
      {"blanks around the word", " \t Ahri \t\r\n", {"Ahri", "!"}},
      {"carriage return line ends", "Ahri\r\nLux\r\n", {"Ahri", "Lux", "!"}},
      {"no line feed at the end", "Ahri", {"Ahri", "!"}},
      {"empty line fails, next line still read", "\nLux\n", {"!", "Lux", "!"}},
      {"blank line fails", " \t\r\nLux\n", {"!", "Lux", "!"}},
      {"several words are read whole", "Miss Fortune\nLux\n", {"{Miss Fortune}", "Lux", "!"}},
      {"several words keep the blanks between them, not those around them",
       " \t Lee   Sin \t\r\nNunu & Willump more\n",
       {"{Lee   Sin}", "{Nunu & Willump more}", "!"}},
      {"several words at the end of input", "Lee Sin  ", {"{Lee Sin}", "!"}},
      {"unicode blanks", "\u3000Kai'Sa\u00a0\u2003\n", {"Kai'Sa", "!"}},
      {"unicode blank inside ends the word",
       "Nunu\u2002Willump\u3000\nx\n",
       {"{Nunu\u2002Willump}", "x", "!"}},
      {"vertical tab and form feed are blanks", "\v\fZoe\v\n", {"Zoe", "!"}},
      {"non-ASCII word", "Ñunu\n", {"Ñunu", "!"}},
      {"invalid UTF-8 before a line feed keeps the line feed",
       "a\xE2\x82\nb\n",
       {"a\xEF\xBF\xBD", "b", "!"}},
      {"lone continuation byte", "\x80x\n", {"\xEF\xBF\xBDx", "!"}},
      {"end of input at once", "", {"!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAll(c.input), c.reads);
  }
}

TEST(ConsoleWordRule, StopEndsOnlyTheWaitForALine) {
  platform::StopSignal stop;
  stop.raise();
  TextInput waiting("");
  auto stopped = waiting.console.ReadWord(stop);
  ASSERT_TRUE(stopped.ok());
  EXPECT_FALSE(stopped->word.has_value());
  EXPECT_FALSE(waiting.console.Ended());

  TextInput typed("Lux\n");
  auto word = typed.console.ReadWord(stop);
  ASSERT_TRUE(word.ok());
  EXPECT_EQ(word->word, "Lux");
}

TEST(ConsoleWordRule, FailedReadIsPassedOn) {
  Console console([](const platform::StopSignal&) -> Result<InputByte> {
    return Error("unable to read console input: I/O error");
  });
  platform::StopSignal never;
  auto word = console.ReadWord(never);
  ASSERT_FALSE(word.ok());
  EXPECT_EQ(word.error().text(), "unable to read console input: I/O error");
}

}  // namespace
}  // namespace varlo::ui
