#include "ui/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace varlo::ui {
namespace {

// What a line parses to, as one text for the table: "-" for a line that is no command,
// "error: <line>" for a refused one, and otherwise the command and its argument.
std::string parsedText(const std::string& line) {
  auto parsed = parseCommand(line);
  if (!parsed) return "-";
  if (!*parsed) return "error: " + parsed->error().text();
  static const char* const kNames[] = {"help", "list", "show", "remove", "undo", "folder"};
  return std::string(kNames[static_cast<int>((*parsed)->name)]) + "|" + (*parsed)->argument;
}

TEST(ParseCommand, LinesThatBeginWithASlashAreCommandsAndTheRestTakeTodaysRoad) {
  const std::string unknownX = "error: Unknown command \"/x\". Enter /help to see the commands.";
  const std::string takesNothing = " takes nothing after it: enter ";
  struct Case {
    std::string line, parsed;
  };
  const Case cases[] = {
      {"/help", "help|"},
      {"/HeLp", "help|"},
      {"  \t/list  ", "list|"},
      {"\xE3\x80\x80/LIST", "list|"},  // an ideographic blank before it
      {"/show Ahri", "show|Ahri"},
      {"/show   Lee  Sin \r", "show|Lee  Sin"},
      {"/SHOW\tkai'sa", "show|kai'sa"},
      {"/show\xC2\xA0"
       "Nunu & Willump",
       "show|Nunu & Willump"},
      {"/remove ahir", "remove|ahir"},
      {"/Remove default", "remove|default"},
      {"/remove \xEC\x95\x84\xEB\xA6\xAC", "remove|\xEC\x95\x84\xEB\xA6\xAC"},  // 아리
      {"/undo", "undo|"},
      {"/folder", "folder|"},
      {"/show",
       "error: /show needs a name: enter /show and a champion's name, such as /show "
       "Ahri."},
      {"/remove   ",
       "error: /remove needs a name: enter /remove and a champion's name, such as "
       "/remove Ahri."},
      {"/list Ahri", "error: /list" + takesNothing + "/list alone."},
      {"/undo 2", "error: /undo" + takesNothing + "/undo alone."},
      {"/help me", "error: /help" + takesNothing + "/help alone."},
      {"/folder C:/", "error: /folder" + takesNothing + "/folder alone."},
      {"/x", unknownX},
      {"/X Ahri", "error: Unknown command \"/X\". Enter /help to see the commands."},
      {"/lists", "error: Unknown command \"/lists\". Enter /help to see the commands."},
      {"/", "error: Unknown command \"/\". Enter /help to see the commands."},
      {"//", "error: Unknown command \"//\". Enter /help to see the commands."},
      {"//list", "error: Unknown command \"//list\". Enter /help to see the commands."},
      {"/ list", "error: Unknown command \"/\". Enter /help to see the commands."},
      {"/l\xFFist", "error: Unknown command \"/l\xFFist\". Enter /help to see the commands."},
      // Every other line is a name to save under, as before.
      {"Ahri", "-"},
      {"help", "-"},
      {"list", "-"},
      {"default", "-"},
      {"Lee Sin", "-"},
      {"a/list", "-"},
      {"\\list", "-"},
      {"", "-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parsedText(c.line), c.parsed) << c.line;
  }
}

TEST(ParseCommand, HelpTellsHowToSaveAndNamesEveryCommandOnALineOfItsOwn) {
  const auto lines = helpLines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_NE(lines[0].find("champion's name"), std::string::npos);
  EXPECT_NE(lines[0].find("\"default\""), std::string::npos);
  for (const char* command : {"/list", "/show <name>", "/remove <name>", "/undo", "/folder"}) {
    std::size_t found = 0;
    for (const auto& line : lines) found += line.starts_with(command);
    EXPECT_EQ(found, 1u) << command;
  }
  // The history is lost when Varlo ends: /help says so.
  for (const auto& line : lines) {
    if (line.starts_with("/undo")) {
      EXPECT_NE(line.find("until Varlo is closed"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace varlo::ui
