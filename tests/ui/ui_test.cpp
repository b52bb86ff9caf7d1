#include "ui/ui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.hpp"
#include "support/workers.hpp"

namespace varlo::ui {
namespace {

using platform::InputByte;
using testing::WorkerBench;

constexpr char kBanner[] =
    "Varlo is running. Enter a champion name to save current keybindings for that champion. "
    "Enter \"default\" to save settings for all other champions.\n";

// A console over fixed text that ends where the text does.
class TypedConsole {
 public:
  explicit TypedConsole(std::string text) : text_(std::move(text)) {}
  Console console{[this](const platform::StopSignal&) -> Result<InputByte> {
    if (at_ < text_.size()) {
      return InputByte{InputByte::Kind::Byte, static_cast<unsigned char>(text_[at_++])};
    }
    return InputByte{InputByte::Kind::End, 0};
  }};

 private:
  std::string text_;
  std::size_t at_ = 0;
};

class ConsoleLoopTest : public ::testing::Test {
 protected:
  Status run(const std::string& typed) {
    TypedConsole input(typed);
    auto loop = NewUI(*bench.client, champions, *bench.store, input.console);
    ::testing::internal::CaptureStdout();
    auto ended = loop.Loop(quit);
    printed = ::testing::internal::GetCapturedStdout();
    return ended;
  }

  std::vector<std::string> savedFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(bench.store->path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  WorkerBench bench;
  const datadragon::ChampionMap champions = testing::listedChampions();
  platform::StopSignal quit;
  std::string printed;
};

TEST_F(ConsoleLoopTest, SavesTheClientsBindingsUnderTheLowerCasedWord) {
  auto ended = run("  AhRi \nDEFAULT\nÉlise\nKai'Sa");
  ASSERT_FALSE(ended.ok());  // the input ended
  EXPECT_EQ(printed, std::string(kBanner) +
                         "Key bindings saved\nKey bindings saved\n"
                         "No champion is named \"Élise\"; the bindings were saved under "
                         "\"élise\".\n"
                         "Key bindings saved\nKey bindings saved\n");
  EXPECT_EQ(savedFiles(),
            (std::vector<std::string>{"ahri.json", "default.json", "kai'sa.json", "élise.json"}));
  auto current = keybindings::ReadKeyBindings(bench.game.inputSettings(), json::ReadMode::Strict);
  ASSERT_TRUE(current.ok());
  EXPECT_EQ(testing::readFile(std::filesystem::path(bench.store->path()) / "ahri.json"),
            *current->MarshalJSON(true));
}

TEST_F(ConsoleLoopTest, BadLinesEndTheLoopBeforeAskingTheClient) {
  for (const char* typed : {"\n", " \t\r\n", "Miss Fortune Teller\n", "default bindings\n",
                            "Lee Sin\u3000Zhao \n", ""}) {
    SCOPED_TRACE(typed);
    bench.game.clearRequests();
    ASSERT_FALSE(run(typed).ok());
    EXPECT_EQ(printed, kBanner);
    EXPECT_TRUE(bench.game.requests().empty());
  }
  EXPECT_TRUE(savedFiles().empty());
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
  EXPECT_EQ(printed, kBanner + saved);
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  EXPECT_EQ(savedFiles(), files);
}

TEST_F(ConsoleLoopTest, AWordThatNamesNoChampionIsSavedAsTypedWithANotice) {
  ASSERT_FALSE(run("ahir\nLEESIN\n...\n%s\"x\nDefault\n").ok());
  EXPECT_EQ(printed, std::string(kBanner) +
                         "No champion is named \"ahir\"; the bindings were saved under \"ahir\".\n"
                         "Key bindings saved\n"
                         "Key bindings saved\n"
                         "No champion is named \"...\"; the bindings were saved under \"...\".\n"
                         "Key bindings saved\n"
                         "No champion is named \"%s\"x\"; the bindings were saved under "
                         "\"%s\"x\".\n"
                         "Key bindings saved\n"
                         "Key bindings saved\n");
  EXPECT_EQ(savedFiles(), (std::vector<std::string>{"%s\"x.json", "....json", "ahir.json",
                                                    "default.json", "lee sin.json"}));
}

TEST_F(ConsoleLoopTest, RefusedNameAndFailedClientSaveNothing) {
  auto refused = run("../evil\n");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(printed, kBanner);

  bench.game.setRawReply("/lol-game-settings/v1/input-settings", sim::RawReply{200, "[]"});
  auto unreadable = run("Ahri\n");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_TRUE(unreadable.error().text().starts_with(
      "Error decoding KeyBindings object from GetGameSettings response: "));
  EXPECT_EQ(printed, kBanner);
  EXPECT_TRUE(savedFiles().empty());
}

TEST_F(ConsoleLoopTest, RaisedStopEndsTheLoopAfterTheBanner) {
  quit.raise();
  EXPECT_TRUE(run("Ahri\n").ok());
  EXPECT_EQ(printed, kBanner);
  EXPECT_TRUE(savedFiles().empty());
}

}  // namespace
}  // namespace varlo::ui
