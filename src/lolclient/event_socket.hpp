#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/result.hpp"
#include "platform/signals.hpp"
#include "platform/websocket.hpp"

namespace varlo::lolclient {

// The client's topics of the resources that the watcher follows: the game-flow phase and the
// champion-select session. A resource's topic is "OnJsonApiEvent" and its path with each "/"
// made "_".
inline constexpr std::string_view kGameflowPhaseTopic =
    "OnJsonApiEvent_lol-gameflow_v1_gameflow-phase";
inline constexpr std::string_view kChampSelectSessionTopic =
    "OnJsonApiEvent_lol-champ-select_v1_session";

// One change that the client announced on its event socket. Only that something changed is
// trusted: the resource's new value is not kept.
struct ClientEvent {
  enum class Type { Create, Update, Delete };
  std::string topic;
  std::string uri;  // the resource's path, such as "/lol-gameflow/v1/gameflow-phase"
  Type type = Type::Update;

  friend bool operator==(const ClientEvent&, const ClientEvent&) = default;
};

// The message that subscribes to `topic`: [5,"<topic>"].
std::string SubscribeMessage(std::string_view topic);

// Reads an event message, [8,"<topic>",{"data":...,"eventType":"Create"|"Update"|"Delete",
// "uri":"<path>"}]. Anything else (other message kinds, other event types, damaged JSON) is no
// event: nullopt.
std::optional<ClientEvent> ParseEventMessage(std::string_view message);

// What ended a wait for events.
struct EventWait {
  enum class Outcome { events, stopped, closed, timedOut };
  Outcome outcome = Outcome::timedOut;
  // With `events`: every event taken since the last wait, oldest first.
  std::vector<ClientEvent> events;
};

// The client's event socket, subscribed to its topics. A thread of its own reads the socket from
// the moment it opens, so that events are kept (and pings answered) while no one waits. One
// thread waits at a time; the HTTPS requests of the same connection go on beside it, on their own
// connections.
class EventSocket {
 public:
  // At most this many events are kept between two waits; the oldest go first, since an event only
  // says that something changed.
  static constexpr std::size_t kMaxPendingEvents = 256;

  explicit EventSocket(std::unique_ptr<platform::WebSocket> socket);
  // Closes the socket and waits for its reading thread.
  ~EventSocket();
  EventSocket(const EventSocket&) = delete;
  EventSocket& operator=(const EventSocket&) = delete;

  // Waits until `stop` is raised, an event has come, the socket has closed, or `timeout` has
  // passed, whichever is first; std::chrono::milliseconds::max() waits without a bound. What is
  // so already when it is called ends it at once, in that order: a raised signal gives `stopped`
  // (the events are kept), then the events that came since the last wait are given all at once,
  // then a closed socket gives `closed` (its last events come first).
  EventWait Wait(std::chrono::milliseconds timeout, const platform::StopSignal& stop);

  // Whether the socket has closed, and why (the server closed it, or how it failed).
  bool Closed() const;
  std::string ClosedBecause() const;

 private:
  void read();

  std::unique_ptr<platform::WebSocket> socket_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ClientEvent> pending_;
  bool stopRaised_ = false;
  std::optional<std::string> closedBecause_;
  std::thread reader_;
};

}  // namespace varlo::lolclient
