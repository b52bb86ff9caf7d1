#include "ui/command_line.hpp"

#include <algorithm>

#include "common/utf8.hpp"
#include "platform/text.hpp"
#include "ui/console.hpp"

namespace varlo::ui {
namespace {

struct CommandSpelling {
  std::string_view word;
  CommandName name;
  bool takesName;
};

constexpr CommandSpelling kCommands[] = {
    {"help", CommandName::Help, false}, {"list", CommandName::List, false},
    {"show", CommandName::Show, true},  {"remove", CommandName::Remove, true},
    {"undo", CommandName::Undo, false}, {"folder", CommandName::Folder, false},
};

// Calls `each(offset, length, blank)` for each character of `text`; a byte that starts no valid
// sequence is one character, not a blank. Stops when `each` gives false.
template <class Each>
void forEachCharacter(std::string_view text, Each each) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end;) {
    const std::size_t length = utf8::validLength(p, end);
    const bool blank = length != 0 && isBlank(utf8::decodeValid(p, length));
    const std::size_t step = length == 0 ? 1 : length;
    if (!each(static_cast<std::size_t>(p - begin), step, blank)) return;
    p += step;
  }
}

// Where the first blank of `text` begins, or its size when it holds none.
std::size_t firstBlank(std::string_view text) {
  std::size_t found = text.size();
  forEachCharacter(text, [&](std::size_t at, std::size_t, bool blank) {
    if (blank) found = at;
    return !blank;
  });
  return found;
}

// `text` without the blanks at its start and end.
std::string_view trimmed(std::string_view text) {
  std::size_t first = text.size(), last = 0;
  forEachCharacter(text, [&](std::size_t at, std::size_t length, bool blank) {
    if (!blank) {
      first = std::min(first, at);
      last = at + length;
    }
    return true;
  });
  return first < last ? text.substr(first, last - first) : std::string_view();
}

// The double quotes that may stand around a name: ASCII's and the full-width one.
constexpr std::string_view kQuotes[] = {"\"", "\uFF02"};

}  // namespace

std::string_view unquoted(std::string_view text) {
  text = trimmed(text);
  for (auto quote : kQuotes) {
    if (text.size() >= 2 * quote.size() && text.starts_with(quote) && text.ends_with(quote)) {
      return trimmed(text.substr(quote.size(), text.size() - 2 * quote.size()));
    }
  }
  return text;
}

std::optional<Result<Command>> parseCommand(std::string_view line) {
  line = trimmed(line);
  const std::size_t wordEnd = firstBlank(line);
  const std::string typed(line.substr(0, wordEnd));
  // Told apart in normalization form KC, so that a command typed in full-width letters, as an
  // input method left in full-width mode types it ("／ｌｉｓｔ"), is the command too.
  const std::string word = platform::toLowerSimple(platform::normalizeNfkc(typed));
  if (!word.starts_with('/')) return std::nullopt;
  const std::string argument(unquoted(line.substr(wordEnd)));

  for (const auto& command : kCommands) {
    if (std::string_view(word).substr(1) != command.word) continue;
    std::string shown = "/";
    shown += command.word;
    if (command.takesName && argument.empty()) {
      return Result<Command>(Error(shown + " needs a name: enter " + shown +
                                   " and a champion's name, such as " + shown + " Ahri."));
    }
    if (!command.takesName && !argument.empty()) {
      return Result<Command>(Error(shown + " takes nothing after it: enter " + shown + " alone."));
    }
    return Result<Command>(Command{command.name, argument});
  }
  return Result<Command>(
      Error("Unknown command \"" + typed + "\". Enter /help to see the commands."));
}

std::optional<std::string_view> answerToCommandWord(std::string_view typed) {
  const std::string word = platform::toLowerSimple(platform::normalizeNfkc(typed));
  if (word == "help") return "Nothing was saved. Enter /help to see the commands.";
  if (word == "exit" || word == "quit") {
    return "Nothing was saved. To stop Varlo, close its window or press Ctrl+C.";
  }
  return std::nullopt;
}

std::vector<std::string> helpLines() {
  return {
      "Enter a champion's name to save the client's current keys for that champion, or "
      "\"default\" to save them for every champion that has none of its own.",
      "/list            what is saved: each champion's Q, W, E and R keys, then the default keys",
      "/show <name>     all the keys saved for a champion (or default), for every way of casting",
      "/remove <name>   removes what is saved for a champion, for default, or under a word",
      "/undo            takes back the last save or removal made here, one per /undo (the last "
      "50, until Varlo is closed)",
      "/folder          shows the folder where your keys are kept, and opens it",
      "/help            this list",
  };
}

}  // namespace varlo::ui
