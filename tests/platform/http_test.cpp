#include "platform/http.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <sstream>
#include <thread>

#include "game_client_simulator.hpp"
#include "static_data_simulator.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

using testing::DeadPort;
using testing::RawHttpServer;
using testing::ScopedEnv;
using testing::ScratchFolder;

HttpSettings loopbackSettings() {
  HttpSettings settings;
  settings.verifyCertificate = false;
  settings.useProxy = false;
  return settings;
}

HttpRequest request(std::string method, std::string url,
                    std::optional<std::string> body = std::nullopt) {
  auto made = newHttpRequest(std::move(method), std::move(url), std::move(body));
  EXPECT_TRUE(made.ok()) << made.error().text();
  return made.value();
}

std::string okReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The header lines of a raw request head, without the request line.
std::multiset<std::string> headerLines(const std::string& head) {
  std::multiset<std::string> lines;
  std::istringstream in(head);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.insert(line);
  }
  return lines;
}

TEST(NewHttpRequestTest, AcceptsOnlyUrlsThatCanBeSent) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"https://127.0.0.1:54321/lol-gameflow/v1/session", true},
      {"http://localhost/", true},
      {"HTTPS://Example.COM:443/a?b=c#d", true},
      {"https://[::1]:8443/x", true},
      {"https://riot:secret@127.0.0.1:1/", true},
      {"https://127.0.0.1:abc/lol-gameflow/v1/session", false},
      {"https://127.0.0.1:80a/", false},
      {"https://127.0.0.1:-1/", false},
      {"https://[::1]x/", false},
      {"https://[::1/", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"ftp://127.0.0.1/", false},
      {"127.0.0.1:80/", false},
      {"https://127.0.0.1:80/a b", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto made = newHttpRequest("GET", c.url);
    EXPECT_EQ(made.ok(), c.accepted) << c.url;
    if (made.ok()) {
      EXPECT_EQ(made->url, c.url);
      EXPECT_TRUE(made->headers.empty());
    }
  }
}

TEST(NewHttpRequestTest, KeepsMethodAndBodyAndRefusesBadMethods) {
  auto made = newHttpRequest("PATCH", "https://127.0.0.1:1/x", std::string("{}"));
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->method, "PATCH");
  EXPECT_EQ(made->body, "{}");
  EXPECT_FALSE(newHttpRequest("", "https://127.0.0.1:1/").ok());
  EXPECT_FALSE(newHttpRequest("GE T", "https://127.0.0.1:1/").ok());
}

TEST(HttpClientTest, GivesStatusTextAsReceivedAndTheBodyOfAnyStatus) {
  struct Case {
    std::string statusLine;
    int status;
    std::string statusText;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK", 200, "200 OK"},
      {"HTTP/1.1 204 No Content", 204, "204 No Content"},
      {"HTTP/1.1 299 Quite Fine Indeed", 299, "299 Quite Fine Indeed"},
      {"HTTP/1.1 500 Internal Server Error", 500, "500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    bool noBody = c.status == 204;
    RawHttpServer server([&](const std::string&, const std::string&) {
      return c.statusLine + "\r\nContent-Length: " + (noBody ? "0" : "4") + "\r\n\r\n" +
             (noBody ? "" : "body");
    });
    HttpClient client(loopbackSettings());
    auto response = client.send(request("GET", server.url("/x")));
    ASSERT_TRUE(response.ok()) << response.error().text();
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->statusText, c.statusText);
    EXPECT_EQ(response->body, noBody ? "" : "body");
  }
}

TEST(HttpClientTest, SendsOnlyTheRequestsOwnHeaders) {
  std::string received;
  RawHttpServer server([&](const std::string&, const std::string& body) {
    received = body;
    return okReply("{}");
  });
  HttpClient client(loopbackSettings());
  // Large enough that a client would ordinarily ask for "100-continue" first.
  std::string patchBody = "{\"GameEvents\":{\"evtCastSpell1\":\"" + std::string(3000, 'q') + "\"}}";

  auto get = request("GET", server.url("/lol-gameflow/v1/session"));
  get.headers.emplace_back("Authorization", "Basic cmlvdDp0b2tlbg==");
  auto patch = request("PATCH", server.url("/lol-game-settings/v1/input-settings"), patchBody);
  patch.headers.emplace_back("Authorization", "Basic cmlvdDp0b2tlbg==");
  ASSERT_TRUE(client.send(get).ok());
  ASSERT_TRUE(client.send(patch).ok());

  auto heads = server.heads();
  ASSERT_EQ(heads.size(), 2u);
  std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
  EXPECT_TRUE(heads[0].starts_with("GET /lol-gameflow/v1/session HTTP/1.1\r\n"));
  EXPECT_EQ(headerLines(heads[0]),
            (std::multiset<std::string>{host, "Authorization: Basic cmlvdDp0b2tlbg=="}));
  EXPECT_TRUE(heads[1].starts_with("PATCH /lol-game-settings/v1/input-settings HTTP/1.1\r\n"));
  EXPECT_EQ(headerLines(heads[1]),
            (std::multiset<std::string>{host, "Authorization: Basic cmlvdDp0b2tlbg==",
                                        "Content-Length: " + std::to_string(patchBody.size())}));
  EXPECT_EQ(received, patchBody);
}

TEST(HttpClientTest, ChecksCertificatesOnlyWhenAskedAndTrustsTheBundleNamedByTheEnvironment) {
  ScratchFolder folder;
  struct Case {
    const char* what;
    bool selfSigned;
    std::vector<std::string> names;
    bool verify;
    bool trustTestAuthority;
    bool succeeds;
  };
  const std::vector<std::string> loopbackNames{"localhost", "127.0.0.1"};
  const std::vector<std::string> otherNames{"elsewhere.example"};
  const Case cases[] = {
      {"trusted authority", false, loopbackNames, true, true, true},
      {"authority not trusted", false, loopbackNames, true, false, false},
      {"self-signed, checked", true, loopbackNames, true, true, false},
      {"self-signed, unchecked", true, loopbackNames, false, false, true},
      {"other name, checked", false, otherNames, true, true, false},
      {"other name, unchecked", false, otherNames, false, true, true},
  };
  for (const auto& c : cases) {
    sim::StaticDataSimulator server({folder.path(), 0, c.selfSigned, c.names});
    server.setRawReply("/api/versions.json", sim::RawReply{200, R"(["15.12.1"])"});
    auto bundle = folder.write("ca.pem", server.authorityPem());
    ScopedEnv trust("SSL_CERT_FILE",
                    c.trustTestAuthority ? std::optional(bundle.string()) : std::nullopt);
    HttpSettings settings;
    settings.verifyCertificate = c.verify;
    settings.useProxy = false;
    HttpClient client(settings);
    auto response = client.send(request("GET", server.baseUrl() + "api/versions.json"));
    EXPECT_EQ(response.ok(), c.succeeds) << c.what;
    if (response.ok()) {
      EXPECT_EQ(response->body, R"(["15.12.1"])") << c.what;
    } else {
      EXPECT_FALSE(response.error().text().empty()) << c.what;
    }
  }
}

TEST(HttpClientTest, ClientWithoutProxyIgnoresTheEnvironmentsProxies) {
  DeadPort proxy;
  std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
  std::vector<std::unique_ptr<ScopedEnv>> environment;
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    environment.push_back(std::make_unique<ScopedEnv>(name, proxyUrl));
  }
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    environment.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
  }
  RawHttpServer plain([](const std::string&, const std::string&) { return okReply("plain"); });
  sim::GameClientSimulator tls("token");
  auto get = [](const HttpClient& client, std::string url) {
    auto made = request("GET", std::move(url));
    made.headers.emplace_back("Authorization", "Basic cmlvdDp0b2tlbg==");
    return client.send(made);
  };
  std::string tlsUrl =
      "https://127.0.0.1:" + std::to_string(tls.port()) + "/lol-gameflow/v1/session";

  HttpClient direct(loopbackSettings());
  EXPECT_TRUE(get(direct, plain.url("/")).ok());
  EXPECT_TRUE(get(direct, tlsUrl).ok());

  // The same requests through a client that honours the environment go to the dead proxy.
  HttpSettings proxied = loopbackSettings();
  proxied.useProxy = true;
  HttpClient viaProxy(proxied);
  EXPECT_FALSE(get(viaProxy, plain.url("/")).ok());
  EXPECT_FALSE(get(viaProxy, tlsUrl).ok());
}

TEST(HttpClientTest, FollowsRedirectsUpToTheLimit) {
  ScratchFolder folder;
  folder.write("versions.json", R"(["15.12.1"])");
  sim::StaticDataSimulator server({folder.path(), 0, true});
  struct Case {
    int maxRedirects;
    int redirects;
    bool succeeds;
    int status;
  };
  const Case cases[] = {{10, 0, true, 200}, {10, 1, true, 200}, {10, 10, true, 200},
                        {10, 11, false, 0}, {0, 1, true, 302},  {2, 3, false, 0}};
  for (const auto& c : cases) {
    HttpSettings settings = loopbackSettings();
    settings.maxRedirects = c.maxRedirects;
    HttpClient client(settings);
    auto url = server.baseUrl() + "redirect/" + std::to_string(c.redirects) + "/versions.json";
    auto response = client.send(request("GET", url));
    ASSERT_EQ(response.ok(), c.succeeds) << c.maxRedirects << " " << c.redirects;
    if (!c.succeeds) continue;
    EXPECT_EQ(response->status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(response->body, R"(["15.12.1"])");
    }
  }
}

TEST(HttpClientTest, PeerThatNeverAnswersFailsWithinTheRequestBound) {
  RawHttpServer silent([](const std::string&, const std::string&) { return std::nullopt; });
  HttpSettings settings = loopbackSettings();
  settings.connectTimeout = std::chrono::seconds(1);
  settings.requestTimeout = std::chrono::seconds(1);
  HttpClient client(settings);
  auto started = std::chrono::steady_clock::now();
  auto response = client.send(request("GET", silent.url("/")));
  EXPECT_FALSE(response.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(silent.heads().size(), 1u);
}

TEST(HttpClientTest, BodyOverTheLimitFails) {
  const std::string body(100, 'x');
  const std::string sized = okReply(body);
  const std::string chunked =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\n" + body + "\r\n0\r\n\r\n";
  struct Case {
    std::string reply;
    std::size_t limit;
    bool succeeds;
  };
  const Case cases[] = {
      {sized, 100, true}, {sized, 99, false}, {chunked, 100, true}, {chunked, 99, false}};
  for (const auto& c : cases) {
    RawHttpServer server([&](const std::string&, const std::string&) { return c.reply; });
    HttpSettings settings = loopbackSettings();
    settings.maxBodyBytes = c.limit;
    HttpClient client(settings);
    auto response = client.send(request("GET", server.url("/")));
    ASSERT_EQ(response.ok(), c.succeeds) << c.limit;
    if (c.succeeds) {
      EXPECT_EQ(response->body, body);
    } else {
      EXPECT_NE(response.error().text().find("larger than the limit of 99 bytes"),
                std::string::npos)
          << response.error().text();
    }
  }
}

TEST(HttpClientTest, FailsWhenNothingListensAndStaysUsable) {
  RawHttpServer server([](const std::string&, const std::string&) { return okReply("up"); });
  std::string deadUrl;
  {
    DeadPort dead;
    deadUrl = "http://127.0.0.1:" + std::to_string(dead.port()) + "/";
    HttpClient client(loopbackSettings());
    auto failed = client.send(request("GET", deadUrl));
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().text().empty());
    auto later = client.send(request("GET", server.url("/")));
    ASSERT_TRUE(later.ok()) << later.error().text();
    EXPECT_EQ(later->body, "up");
  }
}

class HttpClientWithGameClientTest : public ::testing::Test {
 protected:
  HttpRequest authorized(std::string method, std::string path,
                         std::optional<std::string> body = std::nullopt) {
    auto made = request(std::move(method),
                        "https://127.0.0.1:" + std::to_string(game.port()) + path, std::move(body));
    made.headers.emplace_back("Authorization", "Basic cmlvdDp0b2tlbg==");  // riot:token
    return made;
  }

  sim::GameClientSimulator game{"token"};
};

TEST_F(HttpClientWithGameClientTest, ReadIsNotHeldUpByAPatchInFlight) {
  HttpClient client(loopbackSettings());
  game.setPatchDelay(std::chrono::minutes(1));
  auto patch = std::async(std::launch::async, [&] {
    return client.send(authorized("PATCH", "/lol-game-settings/v1/input-settings",
                                  R"({"GameEvents":{"evtCastSpell1":"[a]"}})"));
  });
  while (game.requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  auto read = client.send(authorized("GET", "/lol-game-settings/v1/input-settings"));
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(read->status, 200);
  EXPECT_EQ(patch.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  game.releaseHeldPatches();
  auto patched = patch.get();
  ASSERT_TRUE(patched.ok()) << patched.error().text();
  EXPECT_EQ(patched->status, 200);
}

TEST_F(HttpClientWithGameClientTest, EachThreadKeepsItsConnectionAlive) {
  HttpClient client(loopbackSettings());
  auto sendMany = [&] {
    for (int i = 0; i < 20; ++i) {
      auto response = client.send(authorized("GET", "/lol-gameflow/v1/session"));
      ASSERT_TRUE(response.ok()) << response.error().text();
    }
  };
  sendMany();
  EXPECT_EQ(game.connections(), 1);

  std::thread other(sendMany);
  other.join();
  EXPECT_EQ(game.connections(), 2);
  EXPECT_EQ(game.requests().size(), 40u);

  // A new client opens a connection of its own.
  for (int i = 0; i < 3; ++i) {
    HttpClient fresh(loopbackSettings());
    ASSERT_TRUE(fresh.send(authorized("GET", "/lol-gameflow/v1/session")).ok());
  }
  EXPECT_EQ(game.connections(), 5);
}

TEST_F(HttpClientWithGameClientTest, ThreadOutlivingAClientGoesOnWithTheNextOne) {
  auto client = std::make_unique<HttpClient>(loopbackSettings());
  std::promise<bool> firstOk;
  std::promise<void> clientReplaced;
  std::atomic<bool> secondOk{false};
  std::thread worker([&] {
    firstOk.set_value(client->send(authorized("GET", "/lol-gameflow/v1/session")).ok());
    clientReplaced.get_future().wait();
    secondOk = client->send(authorized("GET", "/lol-gameflow/v1/session")).ok();
  });
  EXPECT_TRUE(firstOk.get_future().get());
  client = std::make_unique<HttpClient>(loopbackSettings());  // the first one goes away
  clientReplaced.set_value();
  worker.join();
  EXPECT_TRUE(secondOk);
  EXPECT_EQ(game.connections(), 2);
}

}  // namespace
}  // namespace varlo::platform
