#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "common/result.hpp"
#include "lolclient/event_socket.hpp"
#include "lolclient/lolclient.hpp"
#include "platform/signals.hpp"

namespace varlo::background {

// How the watcher waits between passes while it asks the client. The real one ends early when the
// stop signal is raised; tests inject one that records the waits instead.
using Waiter = std::function<void(std::chrono::seconds, const platform::StopSignal&)>;

void waitOrStop(std::chrono::seconds duration, const platform::StopSignal& quit);

// The client's events as the watcher hears them between passes: the waits of an open event socket
// (see lolclient::EventSocket::Wait). Tests inject their own.
class ClientEvents {
 public:
  virtual ~ClientEvents() = default;
  virtual lolclient::EventWait Wait(std::chrono::milliseconds timeout,
                                    const platform::StopSignal& stop) = 0;
};

using EventsOpener = std::function<Result<std::unique_ptr<ClientEvents>>()>;
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The event socket of the client that `lolClient` talks to, which must outlive the opener.
EventsOpener EventSocketOf(const lolclient::LoLClient& lolClient);

// How the watcher learns that something changed: the events of the client's event socket, and
// while it has none, asking's waits. Without an opener it only asks.
struct Pacing {
  explicit Pacing(Waiter wait, EventsOpener open = {}, Clock now = std::chrono::steady_clock::now)
      : wait(std::move(wait)), open(std::move(open)), now(std::move(now)) {}

  Waiter wait;
  EventsOpener open;
  Clock now;
};

// The waits between a turn's passes. While the event socket is open, the watcher does not ask
// outside champion select: an event, the stop signal or the socket closing ends the wait at once.
// In champion select, whose session changes at every tick of its timer, it asks every second,
// ending early only at the stop signal or the socket closing. Events that come within 100 ms of an
// event that made a pass make one more pass, at the end of those 100 ms.
//
// When the socket cannot be opened, or has closed, the watcher asks as `asking` says, and opens
// the socket again after 5, 10, 20, then every 60 seconds of waiting; the pass after an opening
// comes at once, since the socket says nothing of what changed while it was closed. A socket
// that closed is logged once per turn, when it cannot be opened again: a client that has gone
// ends the turn at the pass that follows the closing, and one that is shutting down may close
// its socket a moment before its port.
class Pacer {
 public:
  explicit Pacer(Pacing pacing);

  // Opens the event socket, if there is an opener; a refusal is not logged (a client that has
  // just started refuses it for a few seconds).
  void Open();
  bool Following() const { return events_ != nullptr; }

  // Waits for the next pass after one that found champion select or not, `asking` being how long
  // asking would wait.
  void Wait(std::chrono::seconds asking, bool champSelect, const platform::StopSignal& quit);

 private:
  void champSelectWait(const platform::StopSignal& quit);
  void eventWait(const platform::StopSignal& quit);
  void askingWait(std::chrono::seconds asking, const platform::StopSignal& quit);
  void closed();
  // Waits until `end` on the socket, taking the events that come; tells whether any came. Ends
  // early at the stop signal or the socket closing.
  bool takeEventsUntil(std::chrono::steady_clock::time_point end, const platform::StopSignal& quit);

  Pacing pacing_;
  std::unique_ptr<ClientEvents> events_;
  std::size_t failures_ = 0;            // openings that failed since the socket was last open
  std::chrono::seconds untilReopen_{};  // of asking's waits
  bool closeUnlogged_ = false;          // closed, and not opened since
  bool closeLogged_ = false;
  // Set after a pass that an event made: until then, events are gathered for one more pass.
  std::optional<std::chrono::steady_clock::time_point> settleUntil_;
};

}  // namespace varlo::background
