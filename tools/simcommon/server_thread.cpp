#include "server_thread.hpp"

#include <openssl/ssl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace varlo::sim {
namespace {

constexpr std::size_t kWorkerThreads = 32;

// Headers that the server library adds to a request itself.
bool isLibraryHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
         name == "LOCAL_PORT";
}

}  // namespace

void RequestLog::add(const httplib::Request& request, std::string state) {
  RecordedRequest record{request.method, request.path, {}, request.body, std::move(state)};
  for (const auto& [name, value] : request.headers) {
    if (!isLibraryHeader(name)) record.headers.emplace_back(name, value);
  }
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(record));
}

std::vector<RecordedRequest> RequestLog::all() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RequestLog::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

ServerThread::ServerThread(httplib::Server& server, int port) : server_(server) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  server_.set_keep_alive_max_count(100000);
  // Stopping waits for idle kept-alive connections to time out, so keep that wait short.
  server_.set_keep_alive_timeout(2);
  server_.set_tcp_nodelay(true);  // replies go out whole, not held back for acknowledgements
  if (port == 0) {
    port_ = server_.bind_to_any_port("127.0.0.1");
  } else if (server_.bind_to_port("127.0.0.1", port)) {
    port_ = port;
  }
  if (port_ <= 0) throw std::runtime_error("unable to listen on 127.0.0.1:" + std::to_string(port));
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only reaches a server that runs; until then it would be lost.
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServerThread::~ServerThread() {
  server_.stop();
  thread_.join();
}

long acceptedConnections(const httplib::SSLServer& server) {
  return SSL_CTX_sess_accept_good(server.ssl_context());
}

void writeFileAtomically(const std::string& path, const std::string& content) {
  std::string temporary = path + ".partial";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out.flush()) throw std::runtime_error("unable to write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::runtime_error("unable to write " + path);
  }
}

}  // namespace varlo::sim
