#include "ui/ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.hpp"
#include "support/champion_lists.hpp"
#include "support/scratch.hpp"
#include "support/typed_console.hpp"
#include "support/workers.hpp"

namespace varlo::ui {
namespace {

using testing::kChampionSummaryPath;
using testing::kConsoleBanner;
using testing::kNoLocalNames;
using testing::TypedConsole;
using testing::WorkerBench;

constexpr char kSaved[] = "Key bindings saved\n";

// The texts of log lines, without their date and time.
std::vector<std::string> logTexts(const std::string& err) {
  // sizeof also counts the closing zero byte, hence the minus 1: the prefix is 20 characters wide.
  // Only the width of the sample matters.
  constexpr std::size_t kPrefix = sizeof "2025/06/14 18:03:22 " - 1;
  std::vector<std::string> texts;
  std::size_t start = 0;
  while (start < err.size()) {
    // A last line without a line feed gives npos, which is cut to the size; start then lands past
    // the end and the loop stops.
    auto end = std::min(err.find('\n', start), err.size());
    // A line too short to hold a prefix and some text is kept whole, so an unexpected one still
    // shows up in a comparison.
    texts.push_back(end - start > kPrefix ? err.substr(start + kPrefix, end - start - kPrefix)
                                          : err.substr(start, end - start));
    start = end + 1;
  }
  return texts;
}

std::string notice(const std::string& word, const std::string& lower) {
  return "No champion is named \"" + word + "\"; the bindings were saved under \"" + lower +
         "\".\n";
}

class ConsoleLoopTest : public ::testing::Test {
 protected:
  // The turns here are later turns of a run, whose greeting is the banner alone (the first one's
  // is tested on its own).
  ConsoleLoopTest() { (void)memory.FirstGreeting(); }

  Status run(const std::string& typed) {
    TypedConsole input(typed);
    // Time stands still: a failure to give the names is not followed by another request.
    auto loop = NewUI(*bench.client, champions, *bench.store, memory, input.console,
                      [] { return std::chrono::steady_clock::time_point{}; });
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    auto ended = loop.Loop(quit);
    logged = logTexts(::testing::internal::GetCapturedStderr());
    printed = ::testing::internal::GetCapturedStdout();
    return ended;
  }

  std::vector<std::string> savedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(bench.store->path())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no set order. Sorting goes by unsigned bytes, so names that start
    // with a non-ASCII character come after the ASCII ones, as the expected lists have them.
    std::sort(names.begin(), names.end());
    return names;
  }

  WorkerBench bench;
  SessionMemory memory;
  datadragon::ChampionMap champions = testing::listedChampions();
  // GoogleTest makes a new fixture object for each test, so a stop raised in one does not reach
  // the next.
  platform::StopSignal quit;
  std::string printed;
  std::vector<std::string> logged;
};

TEST_F(ConsoleLoopTest, SavesTheClientsBindingsUnderTheLowerCasedWord) {
  auto ended = run("  AhRi \nDEFAULT\nÉlise\nKai'Sa");
  ASSERT_FALSE(ended.ok());  // the input ended
  EXPECT_EQ(printed, std::string(kConsoleBanner) +
                         "Key bindings saved\nKey bindings saved\n"
                         "No champion is named \"Élise\"; the bindings were saved under "
                         "\"élise\".\n"
                         "Did you mean Elise? Type it to save the bindings for that champion.\n"
                         "Key bindings saved\nKey bindings saved\n");
  EXPECT_EQ(savedFiles(),
            (std::vector<std::string>{"ahri.json", "default.json", "kai'sa.json", "élise.json"}));
  auto current = keybindings::ReadKeyBindings(bench.game.inputSettings(), json::ReadMode::Strict);
  ASSERT_TRUE(current.ok());
  EXPECT_EQ(testing::readFile(std::filesystem::path(bench.store->path()) / "ahri.json"),
            *current->MarshalJSON(true));
}

TEST_F(ConsoleLoopTest, TheFirstGreetingOfARunTellsOfHelpAndLaterOnesDoNot) {
  memory = SessionMemory{};  // a new run
  ASSERT_FALSE(run("").ok());
  EXPECT_EQ(printed, std::string(kConsoleBanner) +
                         "Enter /help to see the commands that list, show, remove and take back "
                         "what is saved.\n");
  ASSERT_FALSE(run("").ok());
  EXPECT_EQ(printed, kConsoleBanner);
}

// An empty line says nothing, as a stray Enter is harmless; several words that name no champion
// say that nothing was saved, with the name they are perhaps a slip for.
TEST_F(ConsoleLoopTest, BadLinesEndTheLoopBeforeAskingTheClientForItsBindings) {
  struct Case {
    const char* typed;
    std::string told;  // after the banner
  };
  const auto noChampion = [](const std::string& words) {
    return "No champion is named \"" + words + "\"; nothing was saved.";
  };
  const std::vector<Case> cases = {
      {"\n", ""},
      {" \t\r\n", ""},
      {"", ""},
      {"Miss Fortune Teller\n", noChampion("Miss Fortune Teller") + "\n"},
      {"default bindings\n", noChampion("default bindings") + "\n"},
      {"Lee Sin\u3000Zhao \n", noChampion("Lee Sin\u3000Zhao") + "\n"},
      {"Lee Sinn\n", noChampion("Lee Sinn") + " Did you mean Lee Sin?\n"},
      {"Ahri Zed\n", noChampion("Ahri Zed") + "\n"},
      {"Nunu and Willump\n", noChampion("Nunu and Willump") + "\n"},
      {"MISS  FORTUNA\n", noChampion("MISS  FORTUNA") + " Did you mean Miss Fortune?\n"},
      {"%s %s\n", noChampion("%s %s") + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    bench.game.clearRequests();
    memory.ForgetNamesFailure();  // each case as with a client of its own
    ASSERT_FALSE(run(c.typed).ok());
    EXPECT_EQ(printed, kConsoleBanner + c.told);
    // Several words: the client's own champion names were looked at too.
    EXPECT_EQ(bench.requestLines(),
              c.told.empty()
                  ? std::vector<std::string>{}
                  : std::vector<std::string>{"GET " + std::string(kChampionSummaryPath)});
  }
  EXPECT_TRUE(savedFiles().empty());
}

TEST_F(ConsoleLoopTest, HelpExitAndQuitSaveNothingAndTellWhatToDo) {
  const std::string help = "Nothing was saved. Enter /help to see the commands.\n";
  const std::string stop = "Nothing was saved. To stop Varlo, close its window or press Ctrl+C.\n";
  ASSERT_FALSE(run("help\nEXIT\n Quit \n\uFF28\uFF25\uFF2C\uFF30\n\"quit\"\nhelps\nAhri\n").ok());
  EXPECT_EQ(printed, std::string(kConsoleBanner) + help + stop + stop + help + stop +
                         notice("helps", "helps") + kSaved + kSaved);
  EXPECT_EQ(savedFiles(), (std::vector<std::string>{"ahri.json", "helps.json"}));
}

TEST_F(ConsoleLoopTest, ChampionsAreSavedUnderTheirListedNameHoweverTyped) {
  struct Case {
    std::string typed, file;
  };
  const std::vector<Case> cases = {
      {"Lee Sin", "lee sin.json"},
      {" miss   FORTUNE \r", "miss fortune.json"},
      {"kaisa", "kai'sa.json"},
      {"KAI'SA", "kai'sa.json"},
      {"nunu", "nunu e willump.json"},
      {"Nunu e Willump", "nunu e willump.json"},
      {"MonkeyKing", "wukong.json"},
      {"dr mundo", "dr. mundo.json"},
      {"drmundo", "dr. mundo.json"},
      {"Renata", "renata glasc.json"},
      {"jarvan\u00a0iv", "jarvan iv.json"},
      {"\uFF21\uFF28\uFF32\uFF29", "ahri.json"},                  // full-width: ＡＨＲＩ
      {"\uFF4C\uFF45\uFF45 \uFF53\uFF49\uFF4E", "lee sin.json"},  // ｌｅｅ ｓｉｎ
      {"\uFF24\uFF25\uFF26\uFF21\uFF35\uFF2C\uFF34", "default.json"},
  };
  std::string typed;
  std::vector<std::string> files;
  for (const auto& c : cases) {
    typed += c.typed + "\n";
    files.push_back(c.file);
  }
  ASSERT_FALSE(run(typed).ok());  // the input ended
  std::string saved;
  for (std::size_t i = 0; i < cases.size(); ++i) saved += "Key bindings saved\n";
  EXPECT_EQ(printed, kConsoleBanner + saved);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  EXPECT_EQ(savedFiles(), files);
}

TEST_F(ConsoleLoopTest, AWordThatNamesNoChampionIsSavedAsTypedWithANotice) {
  // Full-width and decomposed words are compared normalized, but saved as typed.
  const std::string fullWidth = "\uFF21\uFF28\uFF29\uFF32";  // ＡＨＩＲ
  const std::string fullWidthLower = "\uFF41\uFF48\uFF49\uFF52";
  const std::string decomposed = "E\u0301lise";
  ASSERT_FALSE(
      run("ahir\nLEESIN\n...\n%s'x\nDefault\n" + fullWidth + "\n" + decomposed + "\n").ok());
  EXPECT_EQ(printed, std::string(kConsoleBanner) + notice("ahir", "ahir") +
                         "Did you mean Ahri? Type it to save the bindings for that champion.\n" +
                         kSaved + kSaved + notice("...", "...") + kSaved + notice("%s'x", "%s'x") +
                         kSaved + kSaved + notice(fullWidth, fullWidthLower) +
                         "Did you mean Ahri? Type it to save the bindings for that champion.\n" +
                         kSaved + notice(decomposed, "e\u0301lise") +
                         "Did you mean Elise? Type it to save the bindings for that champion.\n" +
                         kSaved);
  EXPECT_EQ(savedFiles(), (std::vector<std::string>{"%s'x.json", "....json", "ahir.json",
                                                    "default.json", "e\u0301lise.json",
                                                    "lee sin.json", fullWidthLower + ".json"}));
  // The simulated client serves no names of its own: the turn asked once, and said so once.
  EXPECT_EQ(bench.summaryRequests(), 1u);
  EXPECT_EQ(logged, std::vector<std::string>{kNoLocalNames});
}

TEST_F(ConsoleLoopTest, AWordCloseToExactlyOneEnglishNameGetsASuggestion) {
  champions = datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  bench.game.setChampionSummary(testing::koreanChampionSummary());
  struct Case {
    std::string typed;
    std::string suggested;  // empty: no suggestion
  };
  const std::vector<Case> cases = {
      {"ahir", "Ahri"},                  // two neighbours swapped: nearer than Azir or Jhin
      {"azri", "Azir"},                  // ...and the other way round
      {"Yasou", "Yasuo"},                // in any case
      {"leeesin", "Lee Sin"},            // a letter too many, against the folded name
      {"twistedfat", "Twisted Fate"},    // a letter too few
      {"Nunuwilump", "Nunu & Willump"},  // against the folded English name
      {"zedd", "Zed"},                   // one edit from Zed, two from Zeri
      {"xyzzy", ""},
      {"kayl", ""},  // as near to Kayle as to Kayn
      {"ahr", "Ahri"},
      {"vii", "Vi"},  // three characters are enough, also when the name has two...
      {"zd", ""},     // ...but two are not
      {"ahrixx", "Ahri"},
      {"ahrixxx", ""},    // three edits
      {"monkeykin", ""},  // IDs are not suggested
      {"defualt", "default"},
      {"DEFAUL", "default"},
  };
  std::string typed, expected = kConsoleBanner;
  for (const auto& c : cases) {
    typed += c.typed + "\n";
    const auto lower = platform::toLowerSimple(c.typed);
    expected += notice(c.typed, lower);
    if (c.suggested == "default") {
      expected += "Did you mean default? Type it to save the default bindings.\n";
    } else if (!c.suggested.empty()) {
      expected +=
          "Did you mean " + c.suggested + "? Type it to save the bindings for that champion.\n";
    }
    expected += kSaved;
  }
  ASSERT_FALSE(run(typed).ok());
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(bench.summaryRequests(), 1u);
  EXPECT_TRUE(logged.empty());
}

TEST_F(ConsoleLoopTest, NamesInTheClientsLanguageSaveUnderTheEnglishName) {
  champions = datadragon::models::ReadChampionTable(testing::englishChampionList()).value();
  struct Language {
    std::string list;                                        // what the client is given
    std::vector<std::pair<std::string, std::string>> typed;  // the line, the file it saves
  };
  const std::vector<Language> languages = {
      {testing::koreanChampionSummary(),
       {{"아리", "ahri.json"},
        {"리신", "lee sin.json"},
        {" 리 신 ", "lee sin.json"},
        {"카이사", "kai'sa.json"},
        {"누누와 윌럼프", "nunu & willump.json"},
        {"누누와윌럼프", "nunu & willump.json"},
        {"오공", "wukong.json"},
        {"애니", "annie.json"},
        {"\u110B\u1161\u1105\u1175", "ahri.json"},  // 아리 as conjoining jamo
        {"없음", "없음.json"},                      // the client's "None" is no champion
        {"Kai'Sa", "kai'sa.json"}}},
      {testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"),
       {{"nunu e willump", "nunu & willump.json"},
        {"NUNU E WILLUMP", "nunu & willump.json"},
        {"Bardo", "bard.json"},
        {"nunu", "nunu & willump.json"}}},
  };
  for (const auto& language : languages) {
    bench.game.setChampionSummary(language.list);
    bench.game.clearRequests();
    // The store's folder is the working directory: only its files go.
    for (const auto& file : savedFiles()) std::filesystem::remove(file);
    std::string typed, expected = kConsoleBanner;
    std::vector<std::string> files;
    for (const auto& [line, file] : language.typed) {
      typed += line + "\n";
      if (file == "없음.json") expected += notice(line, line);
      expected += kSaved;
      files.push_back(file);
    }
    ASSERT_FALSE(run(typed).ok());
    EXPECT_EQ(printed, expected);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    EXPECT_EQ(savedFiles(), files);
    EXPECT_EQ(bench.summaryRequests(), 1u);  // one turn, one request
    EXPECT_TRUE(logged.empty());
  }
}

TEST_F(ConsoleLoopTest, TheClientIsAskedForItsNamesOnlyWhenTheEnglishOnesFindNothing) {
  bench.game.setChampionSummary(testing::koreanChampionSummary());
  ASSERT_FALSE(run("Ahri\ndefault\nLee Sin\nmonkeyking\n").ok());
  EXPECT_EQ(printed, std::string(kConsoleBanner) + kSaved + kSaved + kSaved + kSaved);
  EXPECT_EQ(bench.summaryRequests(), 0u);
}

TEST_F(ConsoleLoopTest, NamesTheClientCannotGiveLeaveTheLoopAsItWas) {
  const std::vector<std::optional<sim::RawReply>> replies = {
      std::nullopt,  // the simulator serves none: 404
      sim::RawReply{503, R"([{"id":103,"name":"아리"}])"}, sim::RawReply{200, "<html>"},
      sim::RawReply{200, "[]"},  // read, but naming no champion
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply ? reply->body : "404");
    bench.game.setRawReply(kChampionSummaryPath, reply);
    bench.game.clearRequests();
    memory.ForgetNamesFailure();  // each case as with a client of its own
    // Two lines that name no champion, then two words that name none: the loop ends as ever.
    ASSERT_FALSE(run("아리\nahir\nLee Sin\n아리 리신\nAnnie\n").ok());
    EXPECT_EQ(printed, std::string(kConsoleBanner) + notice("아리", "아리") + kSaved +
                           notice("ahir", "ahir") +
                           "Did you mean Ahri? Type it to save the bindings for that champion.\n" +
                           kSaved + kSaved +
                           "No champion is named \"아리 리신\"; nothing was saved.\n");
    EXPECT_EQ(bench.summaryRequests(), 1u);
    EXPECT_EQ(logged, std::vector<std::string>{kNoLocalNames});
  }
  EXPECT_EQ(savedFiles(), (std::vector<std::string>{"ahir.json", "lee sin.json", "아리.json"}));
}

// A word that can never be a file name, here or on Windows (a device's name, a character Windows
// forbids, a name too long), ends the turn as before, and the player is told why, the word
// shortened; the client is not asked for its keys.
TEST_F(ConsoleLoopTest, RefusedNameAndFailedClientSaveNothing) {
  const std::string cannot = ": it cannot be a file name.\n";
  const std::string tooLong = ": it is too long for a file name.\n";
  const std::string longest(250, 'x');  // "<250 x>.json" is 255 bytes: the longest file name
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"../evil", "\"../evil\"" + cannot},
      {"con", "\"con\"" + cannot},
      {"NUL.txt", "\"nul.txt\"" + cannot},
      {"a|b", "\"a|b\"" + cannot},
      {"?", "\"?\"" + cannot},
      {longest + "x", "\"" + std::string(40, 'x') + "\u2026\"" + tooLong},
      {std::string(3000, 'X'), "\"" + std::string(40, 'x') + "\u2026\"" + tooLong},
  };
  for (const auto& [word, told] : refused) {
    SCOPED_TRACE(word.substr(0, 10));
    auto ended = run(word + "\nAhri\n");
    ASSERT_FALSE(ended.ok());
    EXPECT_EQ(printed, std::string(kConsoleBanner) + "No key bindings can be saved under " + told);
  }
  const auto requests = bench.requestLines();
  EXPECT_EQ(
      std::count(requests.begin(), requests.end(), "GET /lol-game-settings/v1/input-settings"), 0);
  EXPECT_TRUE(savedFiles().empty());
  ASSERT_FALSE(run(longest + "\n").ok());  // as long as a name may be
  EXPECT_EQ(savedFiles(), std::vector<std::string>{longest + ".json"});
  std::filesystem::remove(longest + ".json");

  // The client does not give its keys: the player reads why, and nothing is saved.
  for (const auto& reply : {sim::RawReply{200, "[]"},
                            sim::RawReply{500, R"({"errorCode":"RPC_ERROR","httpStatus":500})"}}) {
    SCOPED_TRACE(reply.body);
    bench.game.setRawReply("/lol-game-settings/v1/input-settings", reply);
    auto unreadable = run("Ahri\n");
    ASSERT_FALSE(unreadable.ok());
    EXPECT_TRUE(unreadable.error().text().starts_with(
        "Error decoding KeyBindings object from GetGameSettings response: "));
    EXPECT_EQ(printed, std::string(kConsoleBanner) +
                           "Nothing was saved: the League of Legends client did not give its keys "
                           "(" +
                           unreadable.error().text() +
                           "). Type the line again once Varlo shows its greeting.\n");
    EXPECT_TRUE(savedFiles().empty());
  }

  // The file cannot be written: something that is no file stands in its place.
  bench.game.setRawReply("/lol-game-settings/v1/input-settings", std::nullopt);
  std::filesystem::create_directory("ahri.json");
  auto unwritten = run("Ahri\n");
  ASSERT_FALSE(unwritten.ok());
  EXPECT_EQ(printed, std::string(kConsoleBanner) +
                         "Nothing was saved: the key bindings for Ahri could not be written (" +
                         unwritten.error().text() + ").\n");
  EXPECT_TRUE(std::filesystem::is_directory("ahri.json"));
}

TEST_F(ConsoleLoopTest, RaisedStopEndsTheLoopAfterTheBanner) {
  quit.raise();
  EXPECT_TRUE(run("Ahri\n").ok());
  EXPECT_EQ(printed, kConsoleBanner);
  EXPECT_TRUE(savedFiles().empty());
}

}  // namespace
}  // namespace varlo::ui
