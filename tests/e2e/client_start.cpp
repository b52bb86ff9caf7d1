// The real program meeting a game client that is still starting: its process is listed, and its
// port accepts each connection and resets it at once, before the TLS handshake ends, for a few
// seconds before it serves. Varlo waits for it without a word.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/files.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

// How long the client's port resets connections before it serves.
constexpr auto kPortOpensAfter = 3s;
const std::string kToken = "Start-ResetToken_3Vw8-neverShown";
const std::string kAhriDefault = "Default key bindings applied to Ahri\n";

// The linux kind finds the simulator's process by listing processes; under Wine a stand-in
// wmic.exe lists the simulator that runs in this test.
class ClientStartEndToEnd : public WineTest {
 protected:
  void SetUp() override {
    if (isWine(kind())) {
      WineTest::SetUp();
      if (!ready()) return;
      fs::create_directories(bin);
      fs::copy_file(wine.helpers / "varlo_test_child.exe", bin / "wmic.exe");
      fs::remove_all(wine.documents() / "VarloData");
    } else if (programFor(kind()).empty()) {
      GTEST_SKIP() << "this build has no program of this kind";
    }
    root.write("authority.pem", staticData.authorityPem());
    if (isWine(kind())) {
      ASSERT_EQ(trustInPrefix(wine, root.path() / "authority.pem"), "");
    }
  }

  void TearDown() override {
    expectTokenKept(runs, kToken);
    runs.clear();
    client.reset();
    if (!wine.prefix.empty()) fs::remove_all(wine.documents() / "VarloData");
  }

  Kind kind() const { return GetParam(); }

  // The client in champion select with Ahri locked in, its port resetting connections until
  // kPortOpensAfter has gone by.
  void startClient() {
    if (kind() == Kind::Linux) {
      client =
          std::make_unique<GameClientProcess>(kToken, kPortOpensAfter, sim::BeforeListening::reset);
    } else {
      const int port = testing::DeadPort().port();  // free once the reservation ends
      client = std::make_unique<GameClientInProcess>(kToken, port, kPortOpensAfter,
                                                     sim::BeforeListening::reset);
      root.write("bin/listing", wmicListing(kToken, port));
    }
    client->setPhase("ChampSelect");
    client->setChampion(103);
  }

  ChildProcess& startVarlo() {
    std::map<std::string, std::optional<std::string>> env;
    fs::path started = programFor(kind());
    std::vector<std::string> args;
    std::string dataDragonHost = "127.0.0.1";
    if (isWine(kind())) {
      env = wine.environment();
      env["WINEPATH"] = windowsPath(bin);
      // Wine's WinHTTP matches the certificate by name only.
      dataDragonHost = "localhost";
      args = {windowsPath(started)};
      started = wine.launcher;
    } else {
      env = {{"HOME", (root.path() / "home").string()},
             {"SSL_CERT_FILE", (root.path() / "authority.pem").string()},
             {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"}};
    }
    env["VARLO_DATA_DRAGON_URL"] =
        "https://" + dataDragonHost + ":" + std::to_string(staticData.port()) + "/";
    unsetProxies(env);
    runs.push_back(
        std::make_unique<ChildProcess>(ChildProcess::Options{started, args, env, root.path()}));
    return *runs.back();
  }

  testing::ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  const fs::path bin = root.path() / "bin";
  std::unique_ptr<GameClient> client;
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

TEST_P(ClientStartEndToEnd, APortThatResetsConnectionsWhileTheClientStartsIsWaitedForSilently) {
  const auto clientStarted = std::chrono::steady_clock::now();
  startClient();
  auto& varlo = startVarlo();
  ASSERT_TRUE(varlo.waitForOut(kBannerStart, 30s)) << outputs(varlo);
  ASSERT_LT(std::chrono::steady_clock::now(), clientStarted + kPortOpensAfter)
      << "Varlo started too slowly to meet a port that was not open yet";
  ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 30s)) << outputs(varlo);
  // The port opened after kPortOpensAfter at the earliest.
  EXPECT_LT(std::chrono::steady_clock::now() - clientStarted, kPortOpensAfter + 2s)
      << outputs(varlo);
  EXPECT_EQ(testing::countOf(varlo.out(), kBannerStart), 1u) << outputs(varlo);
  EXPECT_EQ(varlo.err(), "");
  EXPECT_EQ(client->patches().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClientStartEndToEnd, ::testing::Values(Kind::Linux, Kind::WineWmic),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace varlo::e2e
