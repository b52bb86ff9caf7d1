#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace varlo::ui {

// One change that the console made to a settings file: the file's name in the store, the name as
// the player is told it, the bytes the file held before and after (nullopt: no file), and whether
// the name is a champion's, whom the default keys serve while no file of its own is saved.
struct Change {
  std::string name;
  std::string shown;
  std::optional<std::string> before;
  std::optional<std::string> after;
  bool champion = false;
};

// The console's changes in this run of the program, newest last, so that they can be taken back
// one by one. It outlives the turns, whose consoles borrow it; it is kept in memory only.
class UndoHistory {
 public:
  static constexpr std::size_t kSteps = 50;

  // Adds `change` as the newest; once kSteps are kept, the oldest is forgotten.
  void Record(Change change);
  // The newest change, or nullptr when there is none.
  const Change* Newest() const;
  // Forgets the newest change, once it has been taken back.
  void DropNewest();

 private:
  std::deque<Change> changes_;
};

}  // namespace varlo::ui
