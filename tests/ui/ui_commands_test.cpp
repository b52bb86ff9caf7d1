// The console's "/" commands over a data folder of the test's making: what /list and /show tell,
// and what /remove and /undo do to the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "keybindings/keybindings.hpp"
#include "support/champion_lists.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"
#include "support/typed_console.hpp"
#include "support/workers.hpp"
#include "ui/ui.hpp"

namespace varlo::ui {
namespace {

namespace fs = std::filesystem;
using testing::kConsoleBanner;
using testing::TypedConsole;

// Bindings as a settings file may hold them, and the client's own, as the simulator serves them.
const std::string kAhri =
    R"({"GameEvents":{"evtCastSpell1":"[q]","evtCastSpell2":"[w]","evtCastSpell3":"[e]",)"
    R"("evtCastSpell4":"[r]","evtSelfCastSpell1":"[Alt][q]","evtSmartCastSpell4":"[Shift][r]"}})";
const std::string kKaisa =
    R"({"GameEvents":{"evtCastSpell1":"[Shift][\u003c]","evtCastSpell3":"[\u00e9]",)"
    R"("evtSmartCastWithIndicatorSpell2":"[Ctrl][w]",)"
    R"("evtSmartPlusSelfCastWithIndicatorSpell4":"[Ctrl][Shift][r]"}})";
const std::string kNothingSavedLine =
    "No key bindings saved yet. Enter a champion name to save the client's current keys for it.\n";
// Spaces and a line feed that no save writes: an undo must bring back these very bytes.
const std::string kHandWritten = "{ \"GameEvents\" : { \"evtCastSpell1\" : \"[F1]\" } }\n";
const std::string kClientKeys = R"({"GameEvents":{"evtCastSpell1":"[a]"}})";

class ConsoleCommandsTest : public ::testing::Test {
 protected:
  ConsoleCommandsTest() {
    bench.game.setChampionSummary(testing::koreanChampionSummary());
    (void)memory.FirstGreeting();  // later turns of a run: their greeting is the banner alone
  }

  // Runs one turn's loop over `typed` and gives what it wrote after the banner; the input's end
  // ends it.
  std::string run(const std::string& typed) {
    TypedConsole input(typed);
    auto loop = NewUI(*bench.client, champions, *bench.store, memory, input.console);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto ended = loop.Loop(quit);
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ended.ok());
    EXPECT_TRUE(printed.starts_with(kConsoleBanner)) << printed;
    return printed.substr(std::min(printed.size(), sizeof kConsoleBanner - 1));
  }

  fs::path folder() const { return bench.store->path(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder() / testing::fromUtf8(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    return testing::readFile(folder() / testing::fromUtf8(name));
  }
  bool exists(const std::string& name) const {
    return fs::exists(folder() / testing::fromUtf8(name));
  }

  testing::WorkerBench bench;
  SessionMemory memory;
  datadragon::ChampionMap champions =
      datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  platform::StopSignal quit;
};

TEST_F(ConsoleCommandsTest, ListTellsEachFilesAbilityKeysChampionsFirstThenDefaultThenWords) {
  write("ahri.json", kAhri);
  write("kai'sa.json", kKaisa);
  write("nunu & willump.json", R"({"GameEvents":{"evtCastSpell2":"[F2]"}})");
  write("dr. mundo.json", R"({"GameEvents":{"evtCastSpell4":"[F4]"}})");
  write("lee sin.json", "");
  write("zed.json", R"({"GameEvents":{"evtCastSpell1":"[z]")");  // cut short
  write("default.json", R"({"GameEvents":{"evtCastSpell1":"[1]","evtCastSpell2":"[2]"}})");
  write("ahir.json", kAhri);
  write("\xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4.json", kAhri);  // 가나다
  // Not settings files: none is listed.
  fs::create_directories(folder() / "cache");
  write("cache/champion-list", "15.12.1\n");
  write(".varlo-tmp-Ab12Cd", kAhri);
  write("notes.txt", "mine");
  write("Annie.json", kAhri);  // a name that no save makes: the store never reads it

  EXPECT_EQ(
      run("/list\n"),
      "Ahri: Q [q]  W [w]  E [e]  R [r]\n"
      "Dr. Mundo: Q -  W -  E -  R [F4]\n"
      "Kai'Sa: Q [Shift][<]  W -  E [\xC3\xA9]  R -\n"
      "Lee Sin: nothing saved (the file is empty)\n"
      "Nunu & Willump: Q -  W [F2]  E -  R -\n"
      "Zed: cannot be read (the file zed.json is damaged)\n"
      "default: Q [1]  W [2]  E -  R -\n"
      "Saved under words that name no champion, so champion select never applies them "
      "(enter /remove and the word to remove one): ahir, \xEA\xB0\x80\xEB\x82\x98\xEB\x8B\xA4\n");
  // Listing asks the client for nothing.
  EXPECT_TRUE(bench.requestLines().empty());
}

TEST_F(ConsoleCommandsTest, ListOfAnEmptyFolderTellsHowToSave) {
  fs::create_directories(folder() / "cache");
  EXPECT_EQ(run("/LIST\n"),
            "No key bindings saved yet. Enter a champion name to save the client's current keys "
            "for it.\n");
}

TEST_F(ConsoleCommandsTest, ShowTellsAll28BindingsOfTheFileThatTheNameFinds) {
  write("kai'sa.json", kKaisa);
  write("zed.json", "{");
  write("ahir.json", R"({"GameEvents":{"evtCastSpell1":"[F9]"}})");
  const std::string kaisaTable =
      "Key bindings saved for Kai'Sa:\n"
      "                      Q           W          E    R\n"
      "cast                  [Shift][<]  -          [\xC3\xA9]  -\n"
      "normal                -           -          -    -\n"
      "self                  -           -          -    -\n"
      "quick                 -           -          -    -\n"
      "quick+indicator       -           [Ctrl][w]  -    -\n"
      "quick+self            -           -          -    -\n"
      "quick+self+indicator  -           -          -    [Ctrl][Shift][r]\n";
  const std::string ahirTable =
      "Key bindings saved for \"ahir\":\n"
      "                      Q     W  E  R\n"
      "cast                  [F9]  -  -  -\n"
      "normal                -     -  -  -\n"
      "self                  -     -  -  -\n"
      "quick                 -     -  -  -\n"
      "quick+indicator       -     -  -  -\n"
      "quick+self            -     -  -  -\n"
      "quick+self+indicator  -     -  -  -\n";
  EXPECT_EQ(run("/show kaisa\n/show KAI'SA\n/show ahir\n"), kaisaTable + kaisaTable + ahirTable);
  EXPECT_EQ(run("/show Annie\n/show zed\n/show default\n/show xyzzy\n/show a/b\n"),
            "Nothing is saved for Annie; champion select applies the default keys to Annie.\n"
            "The key bindings saved for Zed cannot be read: the file zed.json is damaged.\n"
            "Nothing is saved for default.\n"
            "No champion is named \"xyzzy\", and nothing is saved under that word.\n"
            "No key bindings can be saved under \"a/b\": it cannot be a file name.\n");
}

// A name that finds nothing is told as the player typed it, with the name it is perhaps a slip
// for, as a save tells it; /remove says the same.
TEST_F(ConsoleCommandsTest, ShowAndRemoveOfANameThatFindsNothingKeepTheSpellingAndSuggest) {
  EXPECT_EQ(run("/show Lee Sinn\n/remove AHIR\n/show Defualt\n/show XyZzy\n"),
            "No champion is named \"Lee Sinn\", and nothing is saved under that word. Did you "
            "mean Lee Sin?\n"
            "No champion is named \"AHIR\", and nothing is saved under that word. Did you mean "
            "Ahri?\n"
            "No champion is named \"Defualt\", and nothing is saved under that word. Did you "
            "mean default?\n"
            "No champion is named \"XyZzy\", and nothing is saved under that word.\n");
  EXPECT_TRUE(testing::namesIn(folder()).empty());
}

// An empty settings file holds nothing: /show and /remove both say so in the same words, /list
// too, and champion select applies the default keys.
TEST_F(ConsoleCommandsTest, AnEmptyFileIsToldAsNothingSavedByEveryCommand) {
  write("lulu.json", "");
  write("ahir.json", "");
  write("default.json", "");
  EXPECT_EQ(run("/list\n/show lulu\n/show ahir\n/show default\n/remove LULU\n/remove ahir\n"
                "/remove default\n/list\n/undo\n"),
            "Lulu: nothing saved (the file is empty)\n"
            "default: nothing saved (the file is empty)\n"
            "Saved under words that name no champion, so champion select never applies them "
            "(enter /remove and the word to remove one): ahir\n"
            "Nothing is saved for Lulu (its file is empty); champion select applies the default "
            "keys to Lulu.\n"
            "Nothing is saved for \"ahir\" (its file is empty).\n"
            "Nothing is saved for default (its file is empty).\n"
            "Nothing is saved for Lulu (its file is empty); the empty file was removed.\n"
            "Nothing is saved for \"ahir\" (its file is empty); the empty file was removed.\n"
            "Nothing is saved for default (its file is empty); the empty file was removed.\n" +
                kNothingSavedLine +
                "Undone: the key bindings for default are back as they were before.\n");
  EXPECT_EQ(testing::namesIn(folder()), std::vector<std::string>{"default.json"});
}

// Values show as the game writes them, a binding of two key slots on two lines; the keys with
// which a player who moves with WASD casts follow, where any were saved. Both tables fit in a
// console of 80 columns, even with every binding set.
TEST_F(ConsoleCommandsTest, ShowTellsTheWasdKeysAfterTheOthersWhereAnyWereSaved) {
  write("ahri.json",
        R"({"GameEvents":{"evtCastSpell1":"[Ctrl][q],[Alt][Button 2]","evtSelfCastSpell1":)"
        R"("[Alt][q],","evtCastSpell2":"null"},"WASD":{"CastSpell1":"[1]","SelfCastSpell4":)"
        R"("[Ctrl] [l], [Ctrl] [Return]","SmartCastSpell2":"[,],[Shift][,]"}})");
  EXPECT_EQ(run("/show ahri\n"),
            "Key bindings saved for Ahri:\n"
            "                      Q                W     E  R\n"
            "cast                  [Ctrl][q],       null  -  -\n"
            "                      [Alt][Button 2]\n"
            "normal                -                -     -  -\n"
            "self                  [Alt][q],        -     -  -\n"
            "quick                 -                -     -  -\n"
            "quick+indicator       -                -     -  -\n"
            "quick+self            -                -     -  -\n"
            "quick+self+indicator  -                -     -  -\n"
            "With WASD movement:\n"
            "                      Q    W           E  R\n"
            "cast                  [1]  -           -  -\n"
            "normal                -    -           -  -\n"
            "self                  -    -           -  [Ctrl] [l],\n"
            "                                          [Ctrl] [Return]\n"
            "quick                 -    [,],        -  -\n"
            "                           [Shift][,]\n"
            "quick+indicator       -    -           -  -\n"
            "quick+self            -    -           -  -\n"
            "quick+self+indicator  -    -           -  -\n");

  // A player who binds a modifier and a second key to all 28 of each, and a mouse button too.
  std::string gameEvents, wasd;
  for (const char* variant :
       {"Cast", "NormalCast", "SelfCast", "SmartCast", "SmartCastWithIndicator",
        "SmartPlusSelfCast", "SmartPlusSelfCastWithIndicator"}) {
    for (const char* slot : {"1", "2", "3", "4"}) {
      const std::string key = std::string("qwer").substr(*slot - '1', 1);
      const std::string keys = std::string(variant) + slot == "Cast1"
                                   ? "\"[Ctrl][q],[Alt][Button 2]\""
                                   : "\"[Shift][" + key + "],[Alt][" + key + "]\"";
      gameEvents += std::string(gameEvents.empty() ? "" : ",") + "\"evt" + variant + "Spell" +
                    slot + "\":" + keys;
      wasd += std::string(wasd.empty() ? "" : ",") + "\"" + variant + "Spell" + slot + "\":" + keys;
    }
  }
  write("annie.json", "{\"GameEvents\":{" + gameEvents + "},\"WASD\":{" + wasd + "}}");
  const auto table = run("/show annie\n");
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 2 + 2 * (1 + 7 * 2)) << table;
  for (std::size_t start = 0; start < table.size();) {
    const auto end = table.find('\n', start);
    EXPECT_LE(end - start, 80u) << table.substr(start, end - start);
    start = end + 1;
  }
}

TEST_F(ConsoleCommandsTest, ShowOfAChampionWithoutAFileTellsWhenTheDefaultKeysCannotBeRead) {
  write("default.json", "{");
  EXPECT_EQ(run("/show Annie\n"),
            "Nothing is saved for Annie, and the default keys cannot be read (the file "
            "default.json is damaged): champion select applies nothing to Annie.\n");
}

TEST_F(ConsoleCommandsTest, ACommandNeverEndsTheTurnAndOtherLinesAreSavedAsBefore) {
  bench.game.setInputSettings(kClientKeys);
  const auto out = run("/nope\n/list now\n/show\n/\n//\n/help\nlist\n");
  EXPECT_EQ(
      out,
      "Unknown command \"/nope\". Enter /help to see the commands.\n"
      "/list takes nothing after it: enter /list alone.\n"
      "/show needs a name: enter /show and a champion's name, such as /show Ahri.\n"
      "Unknown command \"/\". Enter /help to see the commands.\n"
      "Unknown command \"//\". Enter /help to see the commands.\n" +
          [] {
            std::string help;
            for (const auto& line : helpLines()) help += line + "\n";
            return help;
          }() +
          "No champion is named \"list\"; the bindings were saved under \"list\".\n"
          "Did you mean Elise? Type it to save the bindings for that champion.\n"
          "Key bindings saved\n");
  EXPECT_EQ(read("list.json"), kClientKeys);
}

TEST_F(ConsoleCommandsTest, UndoGivesEachFileBackTheBytesItHeldNewestFirst) {
  bench.game.setInputSettings(kClientKeys);
  write("ahri.json", kHandWritten);
  write("default.json", kAhri);

  // A save over a file, and a save that makes one.
  EXPECT_EQ(run("Ahri\nAnnie\n"), "Key bindings saved\nKey bindings saved\n");
  EXPECT_EQ(read("ahri.json"), kClientKeys);
  // Taken back in a later turn: the history outlives the turn.
  EXPECT_EQ(run("/undo\n"),
            "Undone: the file saved for Annie was removed, so Annie now gets the default keys.\n");
  EXPECT_FALSE(exists("annie.json"));
  EXPECT_EQ(run("/undo\n"), "Undone: the key bindings for Ahri are back as they were before.\n");
  EXPECT_EQ(read("ahri.json"), kHandWritten);

  // Removals, of a champion by another spelling and of the default, and one of nothing.
  EXPECT_EQ(run("/remove AHRI\n/remove Default\n/remove Annie\n/remove ahri\n"),
            "Removed the key bindings saved for Ahri. Enter /undo to bring them back.\n"
            "Removed the key bindings saved for default. Enter /undo to bring them back.\n"
            "Nothing is saved for Annie.\n"
            "Nothing is saved for Ahri.\n");
  EXPECT_FALSE(exists("ahri.json"));
  EXPECT_FALSE(exists("default.json"));
  EXPECT_EQ(run("/undo\n/undo\n/undo\n"),
            "Undone: the key bindings for default are back as they were before.\n"
            "Undone: the key bindings for Ahri are back as they were before.\n"
            "Nothing to undo.\n");
  EXPECT_EQ(read("ahri.json"), kHandWritten);
  EXPECT_EQ(read("default.json"), kAhri);
  EXPECT_EQ(testing::namesIn(folder()), (std::vector<std::string>{"ahri.json", "default.json"}));
}

TEST_F(ConsoleCommandsTest, AWordFileIsRemovedByItsWord) {
  bench.game.setInputSettings(kClientKeys);
  EXPECT_EQ(run("ahir\n/remove ahir\n/undo\n/undo\n/undo\n"),
            "No champion is named \"ahir\"; the bindings were saved under \"ahir\".\n"
            "Did you mean Ahri? Type it to save the bindings for that champion.\n"
            "Key bindings saved\n"
            "Removed the key bindings saved for \"ahir\". Enter /undo to bring them back.\n"
            "Undone: the key bindings for \"ahir\" are back as they were before.\n"
            "Undone: the file saved for \"ahir\" was removed.\n"
            "Nothing to undo.\n");
  EXPECT_FALSE(exists("ahir.json"));
}

// Files saved under a word that now names a champion too: "kaisa" by a Varlo that did not yet
// fold spellings, "아리" while the client's names were not to be had. /list shows them among the
// words, and tells the player to remove them by the word: that shows and removes the word's own
// file, never the champion's.
TEST_F(ConsoleCommandsTest, RemoveOfAListedWordRemovesThatWordsFileThoughTheWordNamesAChampion) {
  const std::string ari = "\xEC\x95\x84\xEB\xA6\xAC";  // 아리
  write("kai'sa.json", kKaisa);
  write("kaisa.json", kHandWritten);
  write("ahri.json", kAhri);
  write(ari + ".json", kHandWritten);
  EXPECT_TRUE(
      run("/list\n").ends_with("(enter /remove and the word to remove one): kaisa, " + ari + "\n"));
  EXPECT_TRUE(run("/show kaisa\n")
                  .starts_with("Key bindings saved for \"kaisa\":\n"
                               "                      Q     W"));
  EXPECT_EQ(run("/remove kaisa\n/remove " + ari + "\n"),
            "Removed the key bindings saved for \"kaisa\". Enter /undo to bring them back.\n"
            "Removed the key bindings saved for \"" +
                ari + "\". Enter /undo to bring them back.\n");
  EXPECT_EQ(testing::namesIn(folder()), (std::vector<std::string>{"ahri.json", "kai'sa.json"}));
  // Once the word's file is gone, the word names the champion, as in a save.
  EXPECT_EQ(run("/remove kaisa\n"),
            "Removed the key bindings saved for Kai'Sa. Enter /undo to bring them back.\n");
}

// Names that can never be file names (a Windows device's, one too long) are answered as names
// that nothing can be saved under, at once and without a file touched; a long one is shortened.
TEST_F(ConsoleCommandsTest, ShowAndRemoveOfANameThatCannotBeAFileNameSayWhy) {
  write("aux.json", kAhri);  // made by hand where the system allows it
  const std::string longWord(300, 'w');
  const std::string cannot = ": it cannot be a file name.\n";
  const std::string tooLong = ": it is too long for a file name.\n";
  EXPECT_EQ(run("/show con\n/show AUX\n/remove nul\n/remove com1.txt\n/show " + longWord +
                "\n/remove " + longWord + "\n/list\n"),
            "No key bindings can be saved under \"con\"" + cannot +
                "No key bindings can be saved under \"aux\"" + cannot +
                "No key bindings can be saved under \"nul\"" + cannot +
                "No key bindings can be saved under \"com1.txt\"" + cannot +
                "No key bindings can be saved under \"" + std::string(40, 'w') + "\u2026\"" +
                tooLong + "No key bindings can be saved under \"" + std::string(40, 'w') +
                "\u2026\"" + tooLong + kNothingSavedLine);
  EXPECT_EQ(read("aux.json"), kAhri);
}

// Double quotes around a name, or around a whole line, are dropped before anything else, and a
// command typed in full-width letters is the command.
TEST_F(ConsoleCommandsTest, QuotesAroundANameAndFullWidthCommandsAreTakenAsTyped) {
  bench.game.setInputSettings(kClientKeys);
  const std::string quotedLeeSin = "\"Lee Sin\"";
  EXPECT_EQ(run(quotedLeeSin + "\n\"default\"\n\uFF02Ahri\uFF02\n/show " + quotedLeeSin +
                "\n\uFF0F\uFF4C\uFF49\uFF53\uFF54\n/\uFF2C\uFF29\uFF33\uFF34\n\"/remove "
                "Ahri\"\n/remove \"Lee Sin\"\n"),
            "Key bindings saved\nKey bindings saved\nKey bindings saved\n"
            "Key bindings saved for Lee Sin:\n"
            "                      Q    W  E  R\n"
            "cast                  [a]  -  -  -\n"
            "normal                -    -  -  -\n"
            "self                  -    -  -  -\n"
            "quick                 -    -  -  -\n"
            "quick+indicator       -    -  -  -\n"
            "quick+self            -    -  -  -\n"
            "quick+self+indicator  -    -  -  -\n"
            "Ahri: Q [a]  W -  E -  R -\n"
            "Lee Sin: Q [a]  W -  E -  R -\n"
            "default: Q [a]  W -  E -  R -\n"
            "Ahri: Q [a]  W -  E -  R -\n"
            "Lee Sin: Q [a]  W -  E -  R -\n"
            "default: Q [a]  W -  E -  R -\n"
            "Removed the key bindings saved for Ahri. Enter /undo to bring them back.\n"
            "Removed the key bindings saved for Lee Sin. Enter /undo to bring them back.\n");
  EXPECT_EQ(testing::namesIn(folder()), std::vector<std::string>{"default.json"});
}

// A word's file that cannot be read is not taken to be there: the name is the champion's.
TEST_F(ConsoleCommandsTest, AWordFileThatCannotBeReadLeavesTheNameToTheChampion) {
  write("kai'sa.json", kKaisa);
  fs::create_directory(folder() / "kaisa.json");
  const auto out = run("/show kaisa\n/remove kaisa\n");
  EXPECT_TRUE(out.starts_with("Key bindings saved for Kai'Sa:\n")) << out;
  EXPECT_TRUE(
      out.ends_with("Removed the key bindings saved for Kai'Sa. Enter /undo to bring "
                    "them back.\n"))
      << out;
  EXPECT_TRUE(fs::is_directory(folder() / "kaisa.json"));
}

TEST_F(ConsoleCommandsTest, FolderWithoutAFileManagerToAskPrintsThePathAlone) {
  testing::ScratchFolder bin;  // no xdg-open in it
  testing::ScopedEnv path{"PATH", testing::utf8(bin.path())};
  EXPECT_EQ(run("/folder\n"), bench.store->path() + "\n");
}

TEST_F(ConsoleCommandsTest, UndoKeepsTheLast50Steps) {
  std::string saves, undos;
  for (std::size_t i = 0; i <= UndoHistory::kSteps; ++i) saves += "Annie\n";
  for (std::size_t i = 0; i <= UndoHistory::kSteps; ++i) undos += "/undo\n";
  (void)run(saves);
  const auto out = run(undos);
  EXPECT_TRUE(out.ends_with("before.\nNothing to undo.\n")) << out;
  // The first save, which made the file, was forgotten: the file stays.
  EXPECT_TRUE(exists("annie.json"));
}

TEST_F(ConsoleCommandsTest, UndoLeavesAFileChangedOutsideVarloSinceAsItIs) {
  bench.game.setInputSettings(kClientKeys);
  write("ahri.json", kAhri);
  write("kai'sa.json", kKaisa);
  write("default.json", kAhri);
  EXPECT_EQ(run("Ahri\n/remove Kaisa\n/remove default\nAnnie\n"),
            "Key bindings saved\n"
            "Removed the key bindings saved for Kai'Sa. Enter /undo to bring them back.\n"
            "Removed the key bindings saved for default. Enter /undo to bring them back.\n"
            "Key bindings saved\n");
  // Since then: Annie's file was deleted and Ahri's edited by hand, Kai'Sa's made anew by hand,
  // and champion select made a default file from the client's keys, as it does when none is
  // saved.
  fs::remove(folder() / "annie.json");
  write("ahri.json", kHandWritten);
  write("kai'sa.json", kHandWritten);
  auto made = bench.store->CreateDefaultKeyBindings(
      keybindings::ReadKeyBindings(kClientKeys, json::ReadMode::Strict).value());
  ASSERT_TRUE(made && *made);
  const std::string changed = " were changed outside Varlo since; they are left as they are.\n";
  EXPECT_EQ(run("/undo\n/undo\n/undo\n/undo\n/undo\n"),
            "Undone: the file saved for Annie was removed, so Annie now gets the default keys.\n"
            "Undone: the key bindings for default are back as they were before.\n"
            "Nothing was undone: the key bindings for Kai'Sa" +
                changed + "Nothing was undone: the key bindings for Ahri" + changed +
                "Nothing to undo.\n");
  EXPECT_FALSE(exists("annie.json"));
  EXPECT_EQ(read("default.json"), kAhri);
  EXPECT_EQ(read("kai'sa.json"), kHandWritten);
  EXPECT_EQ(read("ahri.json"), kHandWritten);
}

// A default file made by hand after /remove default is the player's, not champion select's: even
// one that champion select made first and the player then changed.
TEST_F(ConsoleCommandsTest, UndoOfRemovingTheDefaultLeavesADefaultFileMadeByHandSince) {
  const auto clientKeys = keybindings::ReadKeyBindings(kClientKeys, json::ReadMode::Strict).value();
  write("default.json", kAhri);
  EXPECT_EQ(run("/remove default\n"),
            "Removed the key bindings saved for default. Enter /undo to bring them back.\n");
  write("default.json", kHandWritten);
  EXPECT_EQ(run("/undo\n"),
            "Nothing was undone: the key bindings for default were changed outside Varlo since; "
            "they are left as they are.\n");
  EXPECT_EQ(read("default.json"), kHandWritten);

  EXPECT_EQ(run("/remove default\n"),
            "Removed the key bindings saved for default. Enter /undo to bring them back.\n");
  ASSERT_TRUE(bench.store->CreateDefaultKeyBindings(clientKeys).value());
  write("default.json", kKaisa);
  EXPECT_EQ(run("/undo\n"),
            "Nothing was undone: the key bindings for default were changed outside Varlo since; "
            "they are left as they are.\n");
  EXPECT_EQ(read("default.json"), kKaisa);
}

TEST_F(ConsoleCommandsTest, ARemovalOrUndoThatFailsLeavesTheFilesAndSaysSo) {
  bench.game.setInputSettings(kClientKeys);
  write("ahri.json", kHandWritten);
  EXPECT_EQ(run("Ahri\n"), "Key bindings saved\n");
  // Something that is no file stands in the file's place: it cannot be read, nor replaced.
  fs::remove(folder() / "ahri.json");
  fs::create_directory(folder() / "ahri.json");
  const auto out = run("/remove Ahri\n/undo\n");
  EXPECT_TRUE(out.starts_with("The key bindings saved for Ahri were not removed: ")) << out;
  EXPECT_NE(out.find("\nNothing was undone: the key bindings for Ahri could not be put back: "),
            std::string::npos)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_TRUE(fs::is_directory(folder() / "ahri.json"));
  EXPECT_EQ(testing::namesIn(folder()), std::vector<std::string>{"ahri.json"});

  // The step was kept: once the way is clear, /undo puts the bytes back.
  fs::remove(folder() / "ahri.json");
  EXPECT_EQ(run("/undo\n/undo\n"),
            "Undone: the key bindings for Ahri are back as they were before.\n"
            "Nothing to undo.\n");
  EXPECT_EQ(read("ahri.json"), kHandWritten);
}

}  // namespace
}  // namespace varlo::ui
