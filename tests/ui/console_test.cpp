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

// Console input given piece by piece: text, then the end of input ("<end>"), the end-of-input
// key of a terminal ("<endkey>", after which more can be typed) or a failed read ("<fail>").
// "<begun>" is a line begun at a Windows console, the next piece: the wait that reads it cuts it
// short, and skips it, when its stop signal is raised.
Console::ByteReader pieces(std::vector<std::string> parts) {
  return [parts = std::move(parts), piece = std::size_t{0}, at = std::size_t{0},
          begun = false](const platform::StopSignal& stop) mutable -> Result<InputByte> {
    if (begun) {
      begun = false;
      if (stop.raised()) {
        ++piece;
        return InputByte{InputByte::Kind::Cut, 0};
      }
    }
    while (piece < parts.size()) {
      const std::string& part = parts[piece];
      if (part == "<end>" || part == "<fail>" || part == "<endkey>" || part == "<begun>") {
        ++piece;
        if (part == "<fail>") return Error("unable to read console input: Bad file descriptor");
        if (part == "<endkey>") return InputByte{InputByte::Kind::EndKey, 0};
        if (part == "<begun>") {
          begun = true;
          return InputByte{InputByte::Kind::LineBegun, 0};
        }
        return InputByte{InputByte::Kind::End, 0};
      }
      if (at < part.size())
        return InputByte{InputByte::Kind::Byte, static_cast<unsigned char>(part[at++])};
      ++piece, at = 0;
    }
    return InputByte{InputByte::Kind::End, 0};
  };
}

// Each read tells by itself whether the input is over: the end of input or a failed read say so,
// a bad line does not, even after the input has ended once.
TEST(ConsoleWordRule, EndedIsDecidedByEachRead) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    std::vector<std::string> reads;  // what each read gave, "!" a failure, "!ended" one that ended
  };
  const std::vector<Case> cases = {
      {"bad line after the end of input in a terminal",
       {"Ahri\n", "<end>", " \t\n", "\n", "Lux\n"},
       {"Ahri", "!ended", "!", "!", "Lux", "!ended"}},
      {"failed read", {"<fail>", "Lux\n"}, {"!ended", "Lux", "!ended"}},
      {"failed read inside a word", {"Lu", "<fail>", "Lux\n"}, {"!ended", "Lux", "!ended"}},
      {"input ends right after a word", {"Ahri"}, {"Ahri", "!ended"}},
      {"input ends after a second word", {"Ahri Lux"}, {"Ahri Lux", "!ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(pieces(c.parts));
    platform::StopSignal never;
    std::vector<std::string> seen;
    while (seen.size() < c.reads.size()) {
      auto word = console.ReadWord(never);
      seen.push_back(word ? *word->word : console.Ended() ? "!ended" : "!");
      if (word) {
        EXPECT_FALSE(console.Ended()) << seen.back();
      }
    }
    EXPECT_EQ(seen, c.reads);
  }
}

// The end-of-input key typed at a terminal drops what was typed of its line and tells the player,
// and the read goes on: the input is not over. A line cut short at a Windows console is not
// used, and neither is its rest, the next line, which the player is told of unless it is empty.
TEST(ConsoleWordRule, TheEndOfInputKeyAndALineCutShortAreNotUsed) {
  const std::string endKey = std::string(kEndKeyTyped).append("\n");
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    std::vector<std::string> reads;  // "-" a read that the stop signal ended
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"end-of-input key alone", {"<endkey>", "Lux\n"}, {"Lux", "!ended"}, endKey},
      {"end-of-input key after part of a line",
       {"Ah", "<endkey>", "<endkey>", " Lux\n"},
       {"Lux", "!ended"},
       endKey + endKey},
      {"a line cut short, then its rest",
       {"<begun>", "Lee S", "in\n", "Ahri\n"},
       {"-", "Ahri", "!ended"},
       restNotUsed("in") + "\n"},
      {"a line cut short, then an empty rest",
       {"<begun>", "Lee S", "\n", "Ahri\n"},
       {"-", "Ahri", "!ended"},
       ""},
      {"a rest of several words",
       {"<begun>", "Lee", " Sin  x\n"},
       {"-", "!ended"},
       restNotUsed("Sin  x") + "\n"},
      {"the end-of-input key ends a rest too",
       {"<begun>", "Le", "<endkey>", "Lux\n"},
       {"-", "Lux", "!ended"},
       endKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Console console(pieces(c.parts));
    platform::StopSignal stop;
    stop.raise();  // as when a turn ends while a line is being typed
    platform::StopSignal never;
    std::vector<std::string> seen;
    ::testing::internal::CaptureStdout();
    while (seen.size() < c.reads.size()) {
      // The first read is the one that the turn's end cuts short.
      auto word = console.ReadWord(seen.empty() ? stop : never);
      seen.push_back(!word ? (console.Ended() ? "!ended" : "!") : word->word ? *word->word : "-");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(seen, c.reads);
  }
}

// Between turns a line being typed at a Windows console is finished, not cut short.
TEST(ConsoleWordRule, ALineBegunIsFinishedWhenAskedEvenOnceTheStopSignalIsRaised) {
  Console console(pieces({"<begun>", "Ahri\n", "<begun>", "Lux\n"}));
  platform::StopSignal stop;
  stop.raise();
  auto word = console.ReadWord(stop, Console::OnStop::finish);
  ASSERT_TRUE(word.ok());
  EXPECT_EQ(word->word, "Ahri");
  // The stop signal is still watched while no line has begun.
  TextInput waiting("");
  auto stopped = waiting.console.ReadWord(stop, Console::OnStop::finish);
  ASSERT_TRUE(stopped.ok());
  EXPECT_FALSE(stopped->word.has_value());
}

}  // namespace
}  // namespace varlo::ui
