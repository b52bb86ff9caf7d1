#pragma once

#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace varlo::sim {

// One request as a simulator received it.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, without the library's own
  std::string body;
  std::string state;  // what the simulator showed when it came, such as the game client's phase
};

// The requests that a simulator received, in order; safe to use from any thread.
class RequestLog {
 public:
  void add(const httplib::Request& request, std::string state = {});
  std::vector<RecordedRequest> all() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

// A reply given instead of the simulated state.
struct RawReply {
  int status = 200;
  std::string body;
};

// Serves `server` on 127.0.0.1 from a thread of its own until destroyed. Port 0 takes a free
// port. Connections are kept alive for many requests, and enough worker threads serve them that
// idle kept-alive connections do not hold up new ones.
class ServerThread {
 public:
  ServerThread(httplib::Server& server, int port);
  ~ServerThread();
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  int port() const { return port_; }

 private:
  httplib::Server& server_;
  int port_ = 0;
  std::thread thread_;
};

// The TLS connections that `server` has accepted (handshakes completed) so far.
long acceptedConnections(const httplib::SSLServer& server);

// Writes `content` to `path` whole, through a temporary file, so that readers never see a part.
void writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace varlo::sim
