#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/signals.hpp"
#include "ui/console.hpp"

namespace varlo::ui {

// Waits `duration`, through `sleep`, while no turn runs, and answers each line typed meanwhile at
// once with what `answer` gives: nothing is saved, and no line is kept for a later turn. A line
// that the player is typing when the time is up is waited for and answered too. An empty line
// gets no answer. Input that has ended, or cannot be read, is left alone for the rest of the wait.
void AnswerLinesWhileWaiting(Console& console, std::chrono::seconds duration,
                             const platform::Sleeper& sleep,
                             const std::function<std::string()>& answer);

}  // namespace varlo::ui
