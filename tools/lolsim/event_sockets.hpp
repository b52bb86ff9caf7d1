#pragma once

#include <httplib.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace varlo::sim {

// The client's event socket, served on its API port like the client's: a WebSocket opened with a
// GET of "/" that asks for an upgrade, carrying JSON arrays in text frames. A client subscribes
// with [5,"<topic>"] (and unsubscribes with [6,"<topic>"]) and is then sent
// [8,"<topic>",{"data":...,"eventType":"Create"|"Update"|"Delete","uri":"<path>"}] for every
// change of the resource whose topic it named: "OnJsonApiEvent" and the resource's path with each
// "/" made "_", or "OnJsonApiEvent" alone for every resource.
class EventSockets {
 public:
  // How many sockets were opened and refused, and how many are open now with their topics.
  struct Counts {
    long opened = 0;
    long refused = 0;
    std::vector<std::set<std::string>> open;  // the topics of each open socket
  };

  EventSockets() = default;
  ~EventSockets() { stop(); }
  EventSockets(const EventSockets&) = delete;
  EventSockets& operator=(const EventSockets&) = delete;

  // Whether the request asks for a WebSocket upgrade.
  static bool isUpgrade(const httplib::Request& request);

  // Takes the connection of an upgrade request over and serves the socket on it until it ends;
  // or answers with the refusal status, when one is set.
  void serve(const httplib::Request& request, httplib::Response& response);

  // Sends the change of the resource at `uri` to the sockets subscribed to its topic.
  void publish(std::string_view uri, std::string_view eventType,
               const nlohmann::ordered_json& data);

  // The status that upgrade requests are answered with instead of a socket; 101 serves them.
  void setRefusal(int status);
  int refusal() const;

  // Ends every open socket: with a close frame, or (`abrupt`) by cutting the connection.
  void closeAll(bool abrupt);
  // Ends every open socket, refuses new ones, and waits until their connections are given back.
  void stop();

  Counts counts() const;
  // Waits up to `timeout` until some open socket is subscribed to `topic`.
  bool waitForSubscriber(const std::string& topic, std::chrono::milliseconds timeout) const;

  struct Session;

 private:
  void run(Session& session);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<Session>> sessions_;
  int refusal_ = 101;
  long opened_ = 0;
  long refused_ = 0;
  bool stopping_ = false;
};

}  // namespace varlo::sim
