// Where redirects may lead: to HTTPS only, never down to plain HTTP.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "certificates.hpp"
#include "platform/http.hpp"
#include "server_thread.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::platform {
namespace {

using testing::RawHttpServer;

// An HTTPS server on loopback whose paths redirect to the absolute addresses that the test sets.
class RedirectingServer {
 public:
  RedirectingServer() {
    auto identity = sim::makeSelfSigned({"127.0.0.1"});
    https_ = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
    https_->Get("/to/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(targets.at(request.matches[1]));
    });
    https_->Get("/final", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("over https", "text/plain");
    });
    thread_ = std::make_unique<sim::ServerThread>(*https_, 0);
  }
  ~RedirectingServer() { thread_.reset(); }

  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(thread_->port()) + path;
  }
  // Set before the first request: the server's threads only read them.
  std::map<std::string, std::string> targets;

 private:
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<sim::ServerThread> thread_;
};

TEST(HttpRedirectTest, FollowsRedirectsToHttpsOnly) {
  RawHttpServer plain([](const std::string&, const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nover plain");
  });
  RedirectingServer server;
  server.targets = {{"plain", plain.url("/")}, {"https", server.url("/final")}};

  HttpSettings settings;
  settings.verifyCertificate = false;
  settings.useProxy = false;
  settings.maxRedirects = 10;
  HttpClient client(settings);

  auto https = client.send(*newHttpRequest("GET", server.url("/to/https")));
  ASSERT_TRUE(https.ok()) << https.error().text();
  EXPECT_EQ(https->body, "over https");

  auto down = client.send(*newHttpRequest("GET", server.url("/to/plain")));
  EXPECT_FALSE(down.ok()) << down->body;
  EXPECT_TRUE(plain.heads().empty());
}

}  // namespace
}  // namespace varlo::platform
