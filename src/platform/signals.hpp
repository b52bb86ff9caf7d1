#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace varlo::platform {

// A stop request shared by the threads of one turn. Loops test it without waiting; waits that
// watch it end early once it is raised.
class StopSignal {
 public:
  void raise() {
    std::function<void()> wake;
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
      wake = wake_;
    }
    changed_.notify_all();
    if (wake) wake();
  }

  // Ends a wait that cannot watch the signal itself (a console read): while the returned value
  // lives, raising the signal calls `wake`, and so does this call when the signal is already
  // raised. One wait at a time.
  class Watch {
   public:
    explicit Watch(const StopSignal& signal) : signal_(signal) {}
    ~Watch() {
      std::lock_guard lock(signal_.mutex_);
      signal_.wake_ = nullptr;
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    const StopSignal& signal_;
  };
  [[nodiscard]] Watch watch(std::function<void()> wake) const {
    bool raisedAlready = false;
    {
      std::lock_guard lock(mutex_);
      wake_ = wake;
      raisedAlready = raised_;
    }
    if (raisedAlready) wake();
    return Watch(*this);
  }

  bool raised() const {
    std::lock_guard lock(mutex_);
    return raised_;
  }

  // Waits for `duration` or until the signal is raised; tells whether it was raised.
  bool waitFor(std::chrono::nanoseconds duration) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, duration, [this] { return raised_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::function<void()> wake_;
  bool raised_ = false;
};

// A one-value hand-off with no buffer: give() waits until the value is taken, take() waits
// until a value is given.
template <class T>
class Handoff {
 public:
  void give(T value) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !value_.has_value(); });
    value_ = std::move(value);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !value_.has_value(); });
  }

  T take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return value_.has_value(); });
    T value = std::move(*value_);
    value_.reset();
    changed_.notify_all();
    return value;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<T> value_;
};

// How a loop waits between passes. Tests inject one that records the waits instead of sleeping.
using Sleeper = std::function<void(std::chrono::seconds)>;

inline void sleepFor(std::chrono::seconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace varlo::platform
