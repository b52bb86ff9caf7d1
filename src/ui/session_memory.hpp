#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "ui/undo_history.hpp"

namespace varlo::ui {

// What the console loop keeps across the session cycle's turns, whose loops borrow it: the undo
// history, whether the player has been greeted yet, and when the client last failed to give its
// champion names in its language, so that a line that ends a turn does not make the next turn ask
// the client again at once. The session cycle forgets the latter when a turn finds another client.
class SessionMemory {
 public:
  UndoHistory& History() { return history_; }

  // True the first time only: the first greeting of a run says more than the later ones.
  bool FirstGreeting() { return !std::exchange(greeted_, true); }

  // Whether the client may be asked for its names at `now`: it has not failed since it was found,
  // or `wait` has gone by since it did.
  bool NamesDue(std::chrono::steady_clock::time_point now, std::chrono::seconds wait) const {
    return !namesFailedAt_ || now - *namesFailedAt_ >= wait;
  }
  void NamesFailed(std::chrono::steady_clock::time_point at) { namesFailedAt_ = at; }
  // The client gave its names, or another client was found.
  void ForgetNamesFailure() { namesFailedAt_.reset(); }

 private:
  UndoHistory history_;
  bool greeted_ = false;
  std::optional<std::chrono::steady_clock::time_point> namesFailedAt_;
};

}  // namespace varlo::ui
