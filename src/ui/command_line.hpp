#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace varlo::ui {

// The console's commands, written as the game's chat commands are: "/" and a word.
enum class CommandName { Help, List, Show, Remove, Undo, Folder };

struct Command {
  CommandName name;
  std::string argument;  // a name for Show and Remove; empty for the others

  friend bool operator==(const Command&, const Command&) = default;
};

// The command that a console line asks for, when its first character is "/" (no name can hold a
// slash, so no save is mistaken for one); nullopt for any other line. The line's first word is
// compared in normalization form KC, the command word without regard to letter case, and what
// follows it, trimmed and unquoted, is its argument. A line that is a command but cannot be
// carried out (an unknown word, a missing or an extra argument) gives an error whose text is the
// one line to tell the player.
std::optional<Result<Command>> parseCommand(std::string_view line);

// What a line is answered that holds only a word that a player tries for a command, "help", "exit"
// or "quit" in any case (in normalization form KC): how to see the commands, or how to stop
// Varlo. Nothing is saved under such a word. nullopt for any other line.
std::optional<std::string_view> answerToCommandWord(std::string_view typed);

// `text` trimmed, and without the double quotes (ASCII's or the full-width one) that stand around
// it whole, and the blanks just inside them: the banner shows "default" so, and a player may
// type a name so.
std::string_view unquoted(std::string_view text);

// What /help writes: how to save, then a line per command.
std::vector<std::string> helpLines();

}  // namespace varlo::ui
