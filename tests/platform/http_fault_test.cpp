// Peers that misbehave in the middle of a reply: the client fails within its bounds, says why,
// and stays usable.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/http.hpp"
#include "support/raw_http_server.hpp"

namespace varlo::platform {
namespace {

using testing::RawHttpServer;

HttpClient quickClient() {
  HttpSettings settings;
  settings.verifyCertificate = false;
  settings.useProxy = false;
  settings.connectTimeout = std::chrono::seconds(1);
  settings.requestTimeout = std::chrono::seconds(1);
  return HttpClient(settings);
}

HttpRequest get(const std::string& url) {
  auto made = newHttpRequest("GET", url);
  EXPECT_TRUE(made.ok());
  return made.value();
}

struct Cut {
  const char* name;
  std::string reply;
};

// Replies that end before they are whole: in the status line, in the head, and in the body of
// each framing.
const Cut kCuts[] = {
    {"status line", "HTTP/1.1 200"},
    {"head", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n"},
    {"sized body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"phase\":\"Cha"},
    {"chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\n{\"phase\""},
    {"between chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n"},
};

TEST(HttpFaultTest, PeerThatStopsAnsweringMidReplyFailsWithinTheRequestBound) {
  for (const auto& cut : kCuts) {
    RawHttpServer stalled([&](const std::string&, const std::string&) { return cut.reply; });
    HttpClient client = quickClient();
    auto started = std::chrono::steady_clock::now();
    auto response = client.send(get(stalled.url("/lol-gameflow/v1/session")));
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(response.ok()) << cut.name;
    EXPECT_NE(response.error().text().find("timed out"), std::string::npos)
        << cut.name << ": " << response.error().text();
    EXPECT_LT(took, std::chrono::seconds(5)) << cut.name;
  }
}

TEST(HttpFaultTest, PeerThatClosesMidReplyFailsAtOnceAndTheClientGoesOn) {
  for (const auto& cut : kCuts) {
    RawHttpServer closing([&](const std::string&, const std::string&) { return cut.reply; },
                          /*closeAfterReply=*/true);
    HttpClient client = quickClient();
    auto started = std::chrono::steady_clock::now();
    auto response = client.send(get(closing.url("/")));
    ASSERT_FALSE(response.ok()) << cut.name;
    EXPECT_FALSE(response.error().text().empty()) << cut.name;
    // Well before the bound: the closed connection itself ends the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900))
        << cut.name;

    RawHttpServer whole([](const std::string&, const std::string&) {
      return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    });
    auto next = client.send(get(whole.url("/")));
    ASSERT_TRUE(next.ok()) << cut.name << ": " << next.error().text();
    EXPECT_EQ(next->body, "{}");
  }
}

// The first request of a turn is sent again while the client is still starting: only a refused
// connection, or one closed or reset before any reply, says that, never a peer that answered in
// part or not at all.
TEST(HttpFaultTest, RefusedAndResetConnectionsAreToldApartFromOtherFailures) {
  using Connections = testing::DeadPort::Connections;
  testing::DeadPort dead;
  testing::DeadPort resetting(Connections::reset);
  testing::DeadPort resettingAtOnce(Connections::resetAtOnce);
  testing::DeadPort closing(Connections::closed);
  RawHttpServer cutShort([](const std::string&, const std::string&) { return kCuts[2].reply; },
                         /*closeAfterReply=*/true);
  RawHttpServer closesUnanswered([](const std::string&, const std::string&) { return ""; },
                                 /*closeAfterReply=*/true);
  const auto at = [](const char* scheme, int port) {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/";
  };
  struct Case {
    const char* name;
    std::string url;
    ErrorKind kind;
  };
  // In this order on one client, twice over: each failure that is not a refusal follows one that
  // is, and must not be taken for it.
  const std::vector<Case> cases = {
      {"refused", at("http", dead.port()), ErrorKind::connectionRefused},
      {"refused, TLS", at("https", dead.port()), ErrorKind::connectionRefused},
      {"reset after the request", at("http", resetting.port()), ErrorKind::connectionRefused},
      {"reset in the TLS handshake", at("https", resetting.port()), ErrorKind::connectionRefused},
      {"closed in the middle of the reply", cutShort.url("/"), ErrorKind::other},
      {"reset at once", at("http", resettingAtOnce.port()), ErrorKind::connectionRefused},
      {"a URL that names no port", "http://127.0.0.1:99999/", ErrorKind::other},
      {"reset at once, TLS", at("https", resettingAtOnce.port()), ErrorKind::connectionRefused},
      {"closed in the middle of the reply", cutShort.url("/"), ErrorKind::other},
      {"closed in the TLS handshake", at("https", closing.port()), ErrorKind::connectionRefused},
      {"closed without a reply", closesUnanswered.url("/"), ErrorKind::connectionRefused},
  };
  HttpClient client = quickClient();
  for (int round = 1; round <= 2; ++round) {
    for (const auto& c : cases) {
      auto response = client.send(get(c.url));
      ASSERT_FALSE(response.ok()) << c.name;
      EXPECT_EQ(response.error().kind(), c.kind) << c.name << ": " << response.error().text();
    }
  }
}

// A body with no announced length, ended only by the connection's end, is cut off at the bound
// rather than held whole.
TEST(HttpFaultTest, UnsizedFiftyMegabyteBodyStopsAtTheBound) {
  const std::string reply =
      "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(50u << 20, 'x');
  RawHttpServer server([&](const std::string&, const std::string&) { return reply; },
                       /*closeAfterReply=*/true);
  HttpSettings settings;
  settings.useProxy = false;
  HttpClient client(settings);
  auto response = client.send(get(server.url("/")));
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().text(), "reply body larger than the limit of 16777216 bytes");
}

}  // namespace
}  // namespace varlo::platform
