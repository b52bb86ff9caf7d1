/*
 * Each request is recorded, stripped of a redirect prefix if it has one, and answered from a raw
 * reply set for its path or else from a file under the root. The setters change that state under
 * `mutex_`, which the handler also holds while it builds a reply, so a change shows from the next
 * reply on. A status or body override is laid over whichever reply was chosen, a 404 included.
 */
#include "static_data_simulator.hpp"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "certificates.hpp"

namespace varlo::sim {
namespace {

const char* const kNotFound = "<html><body>404 Not Found</body></html>";

// The file that `path` names under `root`, or nothing when the path leaves the folder.
std::optional<std::filesystem::path> fileUnder(const std::filesystem::path& root,
                                               const std::string& path) {
  // Appending an absolute path to `root` would replace it, so the leading slash goes first:
  // "/api/versions.json" becomes "api/versions.json".
  std::filesystem::path relative = std::filesystem::path(path).relative_path();
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  return root / relative;
}

}  // namespace

StaticDataSimulator::StaticDataSimulator(Options options) : root_(std::move(options.root)) {
  TestAuthority authority;
  authorityPem_ = authority.pem();
  Identity identity =
      options.selfSigned ? makeSelfSigned(options.names) : authority.issue(options.names);
  https_ = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
  if (!https_->is_valid()) throw std::runtime_error("unable to set up TLS");
  // The route has to be in place before the thread below starts to take requests.
  https_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    serve(request, response);
  });
  server_ = std::make_unique<ServerThread>(*https_, options.port);
}

StaticDataSimulator::~StaticDataSimulator() {
  // The thread serves through `*https_` and the handler reads the other members, so it ends before
  // they are destroyed.
  server_.reset();
}

std::string StaticDataSimulator::baseUrl() const {
  return "https://127.0.0.1:" + std::to_string(port()) + "/";
}

void StaticDataSimulator::serve(const httplib::Request& request, httplib::Response& response) {
  log_.add(request);
  // At most four digits, so the number fits an int in `std::stoi`.
  static const std::regex redirect(R"(/redirect/(\d{1,4})(/.*))");
  std::string path = request.path;
  std::smatch match;
  // Matched against `request.path` because `match` points into that text while `path` is
  // overwritten. "/redirect/2/a" leads to "/redirect/1/a" and that to "/a"; "/redirect/0/a" is
  // answered as "/a" at once.
  if (std::regex_match(request.path, match, redirect)) {
    int left = std::stoi(match[1]);
    path = match[2];
    // A hop returns before the overrides below, so they do not touch redirects.
    if (left > 0) {
      response.set_redirect(left == 1 ? path : "/redirect/" + std::to_string(left - 1) + path);
      return;
    }
  }

  std::lock_guard lock(mutex_);
  RawReply reply;
  if (auto raw = rawReplies_.find(path); raw != rawReplies_.end()) {
    reply = raw->second;
  } else {
    reply = fileReply(path);
  }
  if (status_ != 0) reply.status = status_;
  if (body_) reply.body = *body_;
  response.status = reply.status;
  response.set_content(reply.body, "application/json");
}

RawReply StaticDataSimulator::fileReply(const std::string& path) const {
  auto file = fileUnder(root_, path);
  std::error_code error;
  // With an error code this check does not throw: a missing file or a folder gives a 404.
  if (!file || !std::filesystem::is_regular_file(*file, error)) return {404, kNotFound};
  std::ifstream in(*file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return {200, content.str()};
}

void StaticDataSimulator::setStatus(int status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void StaticDataSimulator::setBody(std::optional<std::string> body) {
  std::lock_guard lock(mutex_);
  body_ = std::move(body);
}

void StaticDataSimulator::setRawReply(const std::string& path, std::optional<RawReply> reply) {
  std::lock_guard lock(mutex_);
  if (reply) {
    rawReplies_[path] = std::move(*reply);
  } else {
    rawReplies_.erase(path);
  }
}

long StaticDataSimulator::connections() const {
  return acceptedConnections(*https_);
}

}  // namespace varlo::sim
