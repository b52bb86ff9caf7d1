#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace varlo::platform {

// A stop request shared by the threads of one turn. Loops test it without waiting; waits that
// watch it end early once it is raised.
class StopSignal {
 public:
  // Wakes every wait that watches the signal, holding the signal's lock, so that no wake is
  // called once its watch has ended.
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
    for (const auto& wake : wakes_) wake();
  }

  // Ends a wait that cannot watch the signal itself (a console read, a wait for a socket's
  // events): while the returned value lives, raising the signal calls `wake`, and so does this
  // call when the signal is already raised. Several waits, on several threads, may watch at once.
  // `wake` must not use the signal.
  class Watch {
   public:
    ~Watch() {
      std::lock_guard lock(signal_.mutex_);
      signal_.wakes_.erase(at_);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

   private:
    friend class StopSignal;
    Watch(const StopSignal& signal, std::list<std::function<void()>>::iterator at)
        : signal_(signal), at_(at) {}

    const StopSignal& signal_;
    std::list<std::function<void()>>::iterator at_;
  };
  [[nodiscard]] Watch watch(std::function<void()> wake) const {
    std::lock_guard lock(mutex_);
    auto at = wakes_.insert(wakes_.end(), std::move(wake));
    if (raised_) (*at)();
    return Watch(*this, at);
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
  mutable std::list<std::function<void()>> wakes_;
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
