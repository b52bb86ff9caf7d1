#include "background/announcer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "status/title.hpp"

namespace varlo::background {
namespace {

// What the watcher tells the player of its work: a line on standard output, and the window's
// title, which is all that shows of a minimized Varlo. Both change at the same moments and name
// the same champion; what was told is kept for the title of a turn that begins later in the same
// champion select, and the title goes back to ready when champion select ends.
TEST(AnnouncerTest, TheTitleSaysWhatTheLastLineSaidUntilChampionSelectEnds) {
  datadragon::ChampionMap champions;
  champions["103"].Name = "Ahri";
  champions["145"].Name = "Kai'Sa";
  struct Step {
    std::optional<std::int64_t> applied;  // none: champion select is over
    bool ownFile;
    std::string printed, title;
  };
  const std::vector<Step> steps = {
      {103, false, "Default key bindings applied to Ahri\n", "default keys applied to Ahri"},
      {103, false, "", "default keys applied to Ahri"},
      {103, true, "Key bindings for Ahri applied\n", "Ahri keys applied"},
      {145, true, "Key bindings for Kai'Sa applied\n", "Kai'Sa keys applied"},
      {999999, false, "Default key bindings applied to champion 999999\n",
       "default keys applied to champion 999999"},
      {std::nullopt, false, "", "ready"},
      {std::nullopt, false, "", "ready"},
      // The next champion select tells the same champion again.
      {999999, false, "Default key bindings applied to champion 999999\n",
       "default keys applied to champion 999999"},
  };
  ChampSelectMemory memory;
  Announcer announcer(champions, memory.announced);
  status::Show(memory.Title());  // as at the start of a turn
  EXPECT_EQ(status::Shown(), "ready");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    ::testing::internal::CaptureStdout();
    if (steps[i].applied) {
      announcer.Applied(*steps[i].applied, steps[i].ownFile);
      EXPECT_EQ(status::Shown(), steps[i].title);
    } else {
      memory.Forget();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), steps[i].printed);
    EXPECT_EQ(memory.Title(), steps[i].title);
  }
}

}  // namespace
}  // namespace varlo::background
