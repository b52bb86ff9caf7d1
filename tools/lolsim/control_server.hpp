#pragma once

#include <httplib.h>

#include <memory>

#include "game_client_simulator.hpp"
#include "server_thread.hpp"

namespace varlo::sim {

// A plain-HTTP endpoint on 127.0.0.1 through which scripts and tests drive a running simulator.
// Bodies are plain text unless noted:
//   GET|PUT    /control/phase              phase text, e.g. ChampSelect
//   GET|PUT    /control/champion           locked champion number, 0 for none
//   GET|PUT    /control/skip-champion-select   true: a champion select that the client skips
//   GET|PUT    /control/settings           the input-settings document (JSON)
//   GET|PUT    /control/patch-status       status code that patches get
//   GET|PUT    /control/patch-delay        milliseconds before a patch is answered
//   POST       /control/release-patches    answers the patches held back now
//   PUT|DELETE /control/reply/<api path>?status=N   raw reply body for GETs of the path / none
//   GET|DELETE /control/requests           requests received, each with the phase at the time
//                                          (JSON array) / forget them
//   GET        /control/connections        TLS connections accepted
//   GET|PUT    /control/socket-status      status that event socket upgrades get (101: served)
//   POST       /control/close-sockets[?abrupt]  closes the open event sockets (abrupt: no close
//                                          frame, the connection cut)
//   GET        /control/sockets            event sockets opened and refused, and the topics of
//                                          each open one (JSON)
//   PUT        /control/script             a walk: "demo", "swiftplay" or lines
//                                          "seconds phase champion [skip]"
class ControlServer {
 public:
  ControlServer(GameClientSimulator& simulator, int port);
  int port() const { return thread_->port(); }

 private:
  GameClientSimulator& simulator_;
  httplib::Server http_;
  std::unique_ptr<ServerThread> thread_;
};

}  // namespace varlo::sim
