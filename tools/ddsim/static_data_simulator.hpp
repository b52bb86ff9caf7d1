#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server_thread.hpp"

namespace varlo::sim {

// Stands in for the static-data service: serves the files under a folder over HTTPS on
// 127.0.0.1, e.g. <root>/api/versions.json and <root>/cdn/<version>/data/en_US/champion.json.
//
// Its certificate is issued by a private test authority for `names`, so a client that trusts the
// authority's PEM file verifies it, unless `selfSigned` is set. A path under
// "/redirect/<n>/" answers with a redirect, and after n of them reaches the rest of the path.
class StaticDataSimulator {
 public:
  struct Options {
    std::filesystem::path root;
    int port = 0;  // 0: a free port
    bool selfSigned = false;
    std::vector<std::string> names{"localhost", "127.0.0.1"};
  };

  explicit StaticDataSimulator(Options options);
  ~StaticDataSimulator();
  StaticDataSimulator(const StaticDataSimulator&) = delete;
  StaticDataSimulator& operator=(const StaticDataSimulator&) = delete;

  int port() const { return server_->port(); }
  // "https://127.0.0.1:<port>/"
  std::string baseUrl() const;
  // The test authority's certificate: what a client trusts through SSL_CERT_FILE.
  const std::string& authorityPem() const { return authorityPem_; }

  // Every reply gets `status` instead of its own (0: the reply's own status).
  void setStatus(int status);
  // Every reply gets `body` instead of its own (nullopt: the reply's own body).
  void setBody(std::optional<std::string> body);
  // Requests for `path` (e.g. "/api/versions.json") get `reply` instead of the file.
  void setRawReply(const std::string& path, std::optional<RawReply> reply);

  std::vector<RecordedRequest> requests() const { return log_.all(); }
  long connections() const;

 private:
  void serve(const httplib::Request& request, httplib::Response& response);
  RawReply fileReply(const std::string& path) const;

  const std::filesystem::path root_;
  std::string authorityPem_;

  mutable std::mutex mutex_;
  int status_ = 0;
  std::optional<std::string> body_;
  std::map<std::string, RawReply> rawReplies_;

  RequestLog log_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<ServerThread> server_;
};

}  // namespace varlo::sim
