// Replies far over the HTTP layer's 16 MiB bound: every read fails clearly, naming its request,
// instead of taking the body into memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "datadragon/datadragon.hpp"
#include "game_client_simulator.hpp"
#include "lolclient/lolclient.hpp"
#include "static_data_simulator.hpp"
#include "support/scratch.hpp"

namespace varlo {
namespace {

// Fifty megabytes of blanks before `value`, made where it is used: a global would cost every test
// process its start-up time.
sim::RawReply fiftyMegabytesOfBlanksThen(std::string_view value) {
  std::string body(50u << 20, ' ');
  body.append(value);
  return {200, std::move(body)};
}
constexpr char kTooLarge[] = "reply body larger than the limit of 16777216 bytes";

// Drops the value and keeps only the error, so that reads with different result types fit the same
// std::function<Status()>. An empty Status means success.
template <class T>
Status outcome(const Result<T>& result) {
  if (!result) return result.error();
  return {};
}

TEST(ReplyLimitTest, GameClientReadsOfFiftyMegabytesFail) {
  sim::GameClientSimulator game("token");
  auto client =
      lolclient::NewLoLClient("token", "https://127.0.0.1:%s/", std::to_string(game.port()));
  struct Case {
    const char* path;
    std::function<Status()> read;
    std::string failure;
  };
  const Case cases[] = {
      {"/lol-champ-select/v1/current-champion",
       [&] { return outcome(client->GetLockedChampion()); },
       "Error performing GetCurrentChampion request: "},
      {"/lol-gameflow/v1/session", [&] { return outcome(client->GetGameSession()); },
       "Error performing GetGameSession request: "},
      {"/lol-game-settings/v1/input-settings", [&] { return outcome(client->GetKeyBindings()); },
       "Error performing GetKeyBindings request: "},
  };
  for (const auto& c : cases) {
    // Blanks before a valid value: a reader that took the whole body would succeed.
    game.setRawReply(c.path, fiftyMegabytesOfBlanksThen("0"));
    auto read = c.read();
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().text(), c.failure + kTooLarge);
    game.setRawReply(c.path, std::nullopt);
    EXPECT_TRUE(c.read()) << c.path << ": the connection stays usable";
  }
}

TEST(ReplyLimitTest, StaticDataReadsOfFiftyMegabytesFail) {
  testing::ScratchFolder root;
  root.write("api/versions.json", R"(["15.12.1"])");
  root.write("cdn/15.12.1/data/en_US/champion.json", R"({"data":{}})");
  sim::StaticDataSimulator service({.root = root.path()});
  testing::ScopedEnv trust("SSL_CERT_FILE", root.write("ca.pem", service.authorityPem()).string());
  datadragon::DataDragonClient client(service.baseUrl());

  service.setRawReply("/api/versions.json", fiftyMegabytesOfBlanksThen("[]"));
  auto versions = client.GetMostRecentVersion();
  ASSERT_FALSE(versions);
  EXPECT_EQ(versions.error().text(),
            std::string("Unable to get version list from DataDragon: ").append(kTooLarge));

  service.setRawReply("/cdn/15.12.1/data/en_US/champion.json", fiftyMegabytesOfBlanksThen("{}"));
  auto champions = client.GetChampionMapByKey("15.12.1");
  ASSERT_FALSE(champions);
  EXPECT_EQ(champions.error().text(),
            std::string("Unable to get champion list from DataDragon: ").append(kTooLarge));
}

}  // namespace
}  // namespace varlo
