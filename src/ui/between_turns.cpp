/*
 * A timer thread sleeps out the wait, then raises the stop signal that ends the calling thread's
 * reading loop.
 */
#include "ui/between_turns.hpp"

#include <thread>

#include "platform/console.hpp"

namespace varlo::ui {

void AnswerLinesWhileWaiting(Console& console, std::chrono::seconds duration,
                             const platform::Sleeper& sleep,
                             const std::function<std::string()>& answer) {
  platform::StopSignal over;
  std::thread timer([&] {
    sleep(duration);
    over.raise();
  });
  for (;;) {
    auto line = console.ReadWord(over, Console::OnStop::finish);
    if (!line && console.Ended()) break;
    if (line && !line->word) break;  // the time is up
    if (line) platform::printLine(answer());
  }
  // When input ends early, joining still sits out the remaining duration, and keeps `over` alive
  // until the thread has raised it.
  timer.join();
}

}  // namespace varlo::ui
