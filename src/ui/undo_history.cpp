/*
 * Keeps a bounded stack of changes in a deque: new ones join the back, overflow leaves from the
 * front.
 */
#include "ui/undo_history.hpp"

namespace varlo::ui {

void UndoHistory::Record(Change change) {
  if (changes_.size() == kSteps) changes_.pop_front();
  changes_.push_back(std::move(change));
}

// The pointer holds only until that change is dropped or pushed out.
const Change* UndoHistory::Newest() const {
  return changes_.empty() ? nullptr : &changes_.back();
}

void UndoHistory::DropNewest() {
  if (!changes_.empty()) changes_.pop_back();
}

}  // namespace varlo::ui
