/*
 * Spaces the watcher's passes: with an event socket open, Wait blocks on it, and without one it
 * sleeps for the given time, trying to reopen the socket on the way. Open and closed switch
 * between the two by setting or dropping events_. After an event the pass runs at once, and the
 * next wait first gathers what follows within kSettle, so a burst costs few passes.
 */
#include "background/pacing.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "plog/plog.hpp"

namespace varlo::background {
namespace {

using namespace std::chrono_literals;
using Outcome = lolclient::EventWait::Outcome;

// After the socket fails to open, or closes, it is opened again after these waits, the last one
// over and over.
constexpr std::array<std::chrono::seconds, 4> kReopenAfter = {5s, 10s, 20s, 60s};
constexpr std::chrono::milliseconds kSettle = 100ms;
constexpr std::chrono::seconds kChampSelectPass = 1s;

constexpr const char* kSocketClosed =
    "The client's event socket closed; Varlo asks the client for changes until it opens again";

class SocketEvents : public ClientEvents {
 public:
  explicit SocketEvents(std::unique_ptr<lolclient::EventSocket> socket)
      : socket_(std::move(socket)) {}
  lolclient::EventWait Wait(std::chrono::milliseconds timeout,
                            const platform::StopSignal& stop) override {
    return socket_->Wait(timeout, stop);
  }

 private:
  std::unique_ptr<lolclient::EventSocket> socket_;
};

}  // namespace

void waitOrStop(std::chrono::seconds duration, const platform::StopSignal& quit) {
  (void)quit.waitFor(duration);
}

EventsOpener EventSocketOf(const lolclient::LoLClient& lolClient) {
  // The opener holds a reference to the client, which must outlive it.
  return [&lolClient]() -> Result<std::unique_ptr<ClientEvents>> {
    auto socket = lolClient.OpenEventSocket();
    if (!socket) return socket.error();
    return std::unique_ptr<ClientEvents>(std::make_unique<SocketEvents>(std::move(*socket)));
  };
}

Pacer::Pacer(Pacing pacing) : pacing_(std::move(pacing)) {}

void Pacer::Open() {
  if (!pacing_.open) return;
  if (auto opened = pacing_.open()) {
    events_ = std::move(*opened);
    failures_ = 0;
    settleUntil_.reset();
    closeUnlogged_ = false;
    return;
  }
  // Failures in a row from zero give 5, 10, 20, then 60 seconds; the minimum keeps the index on
  // the last entry.
  untilReopen_ = kReopenAfter[std::min(failures_, kReopenAfter.size() - 1)];
  ++failures_;
  // A client that is still there but keeps its socket closed: the watcher asks from now on.
  if (std::exchange(closeUnlogged_, false) && !std::exchange(closeLogged_, true)) {
    plog::Println(kSocketClosed);
  }
}

void Pacer::Wait(std::chrono::seconds asking, bool champSelect, const platform::StopSignal& quit) {
  if (!events_) return askingWait(asking, quit);
  if (champSelect) return champSelectWait(quit);
  eventWait(quit);
}

void Pacer::champSelectWait(const platform::StopSignal& quit) {
  // Champion select passes keep a fixed one-second beat: events are drained without starting a
  // pass sooner, so a pending settle time has no use.
  settleUntil_.reset();
  (void)takeEventsUntil(pacing_.now() + kChampSelectPass, quit);
}

void Pacer::eventWait(const platform::StopSignal& quit) {
  if (settleUntil_) {
    const bool more = takeEventsUntil(*settleUntil_, quit);
    settleUntil_.reset();
    // The socket may have closed while settling, which leaves events_ null; the wait below would
    // then dereference it.
    if (!events_ || quit.raised()) return;
    if (more) {
      settleUntil_ = pacing_.now() + kSettle;
      return;
    }
  }
  auto waited = events_->Wait(std::chrono::milliseconds::max(), quit);
  if (waited.outcome == Outcome::events) {
    settleUntil_ = pacing_.now() + kSettle;
  } else if (waited.outcome == Outcome::closed) {
    closed();
  }
}

bool Pacer::takeEventsUntil(std::chrono::steady_clock::time_point end,
                            const platform::StopSignal& quit) {
  bool came = false;
  for (;;) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as zero and ending early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - pacing_.now());
    if (left <= 0ms) return came;
    auto waited = events_->Wait(left, quit);
    if (waited.outcome != Outcome::events) {
      if (waited.outcome == Outcome::closed) closed();
      return came;
    }
    came = true;
  }
}

void Pacer::askingWait(std::chrono::seconds asking, const platform::StopSignal& quit) {
  if (!pacing_.open) return pacing_.wait(asking, quit);
  // With 10s to wait and 5s until reopening, it waits 5s and tries; if the next delay is then 10s,
  // it waits the remaining 5s and carries 5s over to the next call.
  while (untilReopen_ <= asking) {
    if (untilReopen_ > 0s) pacing_.wait(untilReopen_, quit);
    asking -= untilReopen_;
    if (quit.raised()) return;
    Open();
    // The pass follows at once: the socket tells nothing of what changed before it opened.
    if (events_) return;
  }
  if (asking > 0s) pacing_.wait(asking, quit);
  untilReopen_ -= asking;
}

void Pacer::closed() {
  events_.reset();
  settleUntil_.reset();
  // Open logs the close only if the next try fails; a successful one drops it.
  closeUnlogged_ = true;
  // The first delay is used up here, so a failed reopening moves on to 10s.
  failures_ = 1;
  untilReopen_ = kReopenAfter.front();
}

}  // namespace varlo::background
