/*
 * Runs the Data Dragon client against a simulated HTTPS service that serves a scratch folder. The
 * fixture fills the folder, starts the server on it and points SSL_CERT_FILE at the server's
 * authority, in that order, since each step needs the one before. Tests then change what is
 * served, through files or raw replies set for a path, and check the parsed result or the start of
 * the error message. That start tells a request that failed from a body that could not be read.
 */
#include "datadragon/datadragon.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "static_data_simulator.hpp"
#include "support/raw_http_server.hpp"
#include "support/scratch.hpp"

namespace varlo::datadragon {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;

// The macro has to expand to a string literal, as it is joined to the file name at compile time.
const std::string kFixture = VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json";
constexpr char kVersionsPath[] = "/api/versions.json";
constexpr char kChampionsPath[] = "/cdn/15.12.1/data/en_US/champion.json";

// A static-data service on loopback whose test authority the client trusts, serving versions
// 15.12.1 and 15.11.1 and the real champion list of 15.12.1.
class DataDragonClientTest : public ::testing::Test {
 protected:
  // Static, because it runs while the server member is being initialised, and because the
  // certificate test fills a second folder with it.
  static sim::StaticDataSimulator::Options served(const ScratchFolder& folder) {
    std::filesystem::create_directories(folder.path() / "api");
    std::filesystem::create_directories(folder.path() / "cdn/15.12.1/data/en_US");
    folder.write("api/versions.json", R"(["15.12.1","15.11.1"])");
    // The request path starts with a slash; substr(1) drops it to give a name relative to the
    // folder.
    folder.write(std::string(kChampionsPath).substr(1), testing::readFile(kFixture));
    return {folder.path()};
  }

  // The base address ends in a slash, so `under` is appended without a leading one and with a
  // trailing one: "mirror/" leads to requests below /mirror/.
  DataDragonClient client(const std::string& under = "") const {
    return DataDragonClient(server.baseUrl() + under);
  }

  // Takes the place of the served file for this path. The case loops call it again for each case,
  // and the latest reply counts.
  void reply(const std::string& path, int status, const std::string& body) {
    server.setRawReply(path, sim::RawReply{status, body});
  }

  // Declaration order matters: the server needs the filled folder, and the trust setting needs the
  // server's certificate.
  ScratchFolder folder;
  sim::StaticDataSimulator server{served(folder)};
  ScopedEnv trust{"SSL_CERT_FILE", folder.write("authority.pem", server.authorityPem()).string()};
};

TEST_F(DataDragonClientTest, TheFirstListedVersionIsTheMostRecent) {
  // The newest version is simply the first entry: 9.1.1 wins although 15.13.1 is the higher
  // number. A null entry becomes an empty string, and text after the array is ignored.
  reply(kVersionsPath, 200, R"(["9.1.1","15.13.1",null,"10.2.3"] trailing text)");
  auto versions = client().GetVersions();
  ASSERT_TRUE(versions.ok()) << versions.error().text();
  EXPECT_EQ(*versions, (std::vector<Version>{"9.1.1", "15.13.1", "", "10.2.3"}));
  auto newest = client().GetMostRecentVersion();
  ASSERT_TRUE(newest.ok()) << newest.error().text();
  EXPECT_EQ(*newest, "9.1.1");
}

TEST_F(DataDragonClientTest, VersionListFailures) {
  struct Case {
    int status;
    std::string body;
    std::string expected;  // the whole message, or its part before the cause
  };
  // A null list counts as empty. The 500 reply is reported as a decoding error because its body is
  // not JSON, and a single entry of the wrong type fails the whole list.
  const std::vector<Case> cases = {
      {200, "[]", "No versions found"},
      {200, "null", "No versions found"},
      {500, "<html>Internal Server Error</html>",
       "Unable to decode versions from DataDragon response: "},
      {200, R"({"versions":["15.12.1"]})", "Unable to decode versions from DataDragon response: "},
      {200, R"(["15.12.1",3])", "Unable to decode versions from DataDragon response: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    reply(kVersionsPath, c.status, c.body);
    auto newest = client().GetMostRecentVersion();
    ASSERT_FALSE(newest.ok());
    // An expected text ending in ": " is only the beginning, and the message must go on with a
    // cause. The others have to match in full.
    if (c.expected.ends_with(": ")) {
      EXPECT_TRUE(newest.error().text().starts_with(c.expected)) << newest.error().text();
      EXPECT_GT(newest.error().text().size(), c.expected.size());
    } else {
      EXPECT_EQ(newest.error().text(), c.expected);
    }
  }
}

TEST_F(DataDragonClientTest, ChampionListIsFetchedFromTheVersionsPathUnderTheBase) {
  // The version goes into the path unchanged, so one that is not purely numeric works as well.
  std::filesystem::create_directories(folder.path() / "mirror/cdn/7.1.1-x/data/en_US");
  folder.write("mirror/cdn/7.1.1-x/data/en_US/champion.json",
               R"({"data":{"Ahri":{"key":"103","name":"Ahri"}}})");
  auto table = client("mirror/").GetChampionMapByKey("7.1.1-x");
  ASSERT_TRUE(table.ok()) << table.error().text();
  EXPECT_EQ(server.requests().back().method, "GET");
  EXPECT_EQ(server.requests().back().path, "/mirror/cdn/7.1.1-x/data/en_US/champion.json");
  ASSERT_EQ(table->size(), 1u);
  EXPECT_EQ(table->at("103").Name, "Ahri");
}

TEST_F(DataDragonClientTest, TheRealChampionListGivesEveryChampionsKeyAndName) {
  auto version = client().GetMostRecentVersion();
  ASSERT_TRUE(version.ok()) << version.error().text();
  auto table = client().GetChampionMapByKey(*version);
  ASSERT_TRUE(table.ok()) << table.error().text();
  EXPECT_EQ(table->size(), 170u);
  for (const auto& [key, champion] : *table) {
    // Each entry must be filed under its own key, so that a lookup by "103" cannot return another
    // champion.
    EXPECT_EQ(champion.Key, key);
    EXPECT_FALSE(champion.Name.empty()) << key;
  }
  EXPECT_EQ(table->at("103").Name, "Ahri");
  EXPECT_EQ(table->at("266").Name, "Aatrox");
  EXPECT_EQ(table->at("62").Name, "Wukong");
}

TEST_F(DataDragonClientTest, ChampionListShapes) {
  struct Case {
    int status;
    std::string body;
    std::vector<std::string> keys;  // the table's keys, sorted, when the read succeeds
    bool fails;
  };
  // A missing or null "data" gives an empty table, not an error. Entries that are not objects
  // become champions with an empty key, so "A" and "C" share the one entry "" and three entries
  // give two keys. A second JSON value after the first is ignored. A "type" that is not text fails
  // the read even when "data" is fine.
  const std::vector<Case> cases = {
      {200, R"({"type":"champion","version":"15.12.1"})", {}, false},
      {200, R"({"data":null})", {}, false},
      {200, "null", {}, false},
      {200, R"({"data":{"A":"text","B":{"key":"103","name":"Ahri"},"C":[1]}})", {"", "103"}, false},
      {200, R"({"data":{"B":{"key":"103"}}} {"data":{"C":{"key":"1"}}})", {"103"}, false},
      {200, R"({"data":[{"key":"103","name":"Ahri"}]})", {}, true},
      {200, R"({"type":5,"data":{}})", {}, true},
      {200, R"(["champion"])", {}, true},
      {404, "Not Found", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    reply(kChampionsPath, c.status, c.body);
    auto table = client().GetChampionMapByKey("15.12.1");
    if (c.fails) {
      ASSERT_FALSE(table.ok());
      EXPECT_TRUE(table.error().text().starts_with(
          "Unable to parse champion list from GetChampionList response: "))
          << table.error().text();
      continue;
    }
    ASSERT_TRUE(table.ok()) << table.error().text();
    std::vector<std::string> keys;
    for (const auto& [key, champion] : *table) keys.push_back(key);
    // Sorted so that the comparison does not depend on the order in which the table is walked.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
    if (table->contains("")) {
      EXPECT_EQ(table->at("").Name, "");
    }
  }
}

TEST_F(DataDragonClientTest, AServiceThatCannotBeReachedIsARequestFailure) {
  testing::DeadPort dead;
  DataDragonClient unreachable("https://127.0.0.1:" + std::to_string(dead.port()) + "/");
  auto versions = unreachable.GetMostRecentVersion();
  ASSERT_FALSE(versions.ok());
  // The wording differs from that of an unreadable body: "Unable to get" means no response was
  // obtained at all.
  EXPECT_TRUE(versions.error().text().starts_with("Unable to get version list from DataDragon: "))
      << versions.error().text();
  auto champions = unreachable.GetChampionMapByKey("15.12.1");
  ASSERT_FALSE(champions.ok());
  EXPECT_TRUE(champions.error().text().starts_with("Unable to get champion list from DataDragon: "))
      << champions.error().text();
}

TEST_F(DataDragonClientTest, ACertificateThatCannotBeVerifiedIsRefused) {
  ScratchFolder otherFolder;
  // The last option makes this server present a self-signed certificate, which the authority in
  // SSL_CERT_FILE did not issue.
  sim::StaticDataSimulator selfSigned{{served(otherFolder).root, 0, true}};
  auto versions = DataDragonClient(selfSigned.baseUrl()).GetMostRecentVersion();
  ASSERT_FALSE(versions.ok());
  EXPECT_TRUE(versions.error().text().starts_with("Unable to get version list from DataDragon: "))
      << versions.error().text();
  // The connection is given up during the TLS handshake, so the server never sees a request.
  EXPECT_TRUE(selfSigned.requests().empty());

  // Without the test authority the issued certificate is refused too.
  ScopedEnv systemTrust("SSL_CERT_FILE", std::nullopt);
  // The same server is accepted in the other tests, so only the missing authority can explain the
  // refusal.
  EXPECT_FALSE(client().GetMostRecentVersion().ok());
}

TEST_F(DataDragonClientTest, UpToTenRedirectsInARowAreFollowed) {
  // The number in the path is how many redirects come before the real file: ten are still
  // followed, and eleven below fail as a request error.
  auto redirected = client("redirect/10/").GetMostRecentVersion();
  ASSERT_TRUE(redirected.ok()) << redirected.error().text();
  EXPECT_EQ(*redirected, "15.12.1");
  auto table = client("redirect/2/").GetChampionMapByKey("15.12.1");
  ASSERT_TRUE(table.ok()) << table.error().text();
  EXPECT_EQ(table->size(), 170u);

  auto tooMany = client("redirect/11/").GetMostRecentVersion();
  ASSERT_FALSE(tooMany.ok());
  EXPECT_TRUE(tooMany.error().text().starts_with("Unable to get version list from DataDragon: "))
      << tooMany.error().text();
}

TEST_F(DataDragonClientTest, TheBaseAddressComesFromTheEnvironment) {
  {
    // This block only compares addresses and sends no request, so the test does not need the
    // public service.
    ScopedEnv unset("VARLO_DATA_DRAGON_URL", std::nullopt);
    EXPECT_EQ(staticDataBaseUrl(), VARLO_DATA_DRAGON_DEFAULT_URL);
    EXPECT_EQ(NewDataDragonClient().baseUrl(), VARLO_DATA_DRAGON_DEFAULT_URL);
  }
  ScopedEnv configured("VARLO_DATA_DRAGON_URL", server.baseUrl());
  EXPECT_EQ(staticDataBaseUrl(), server.baseUrl());
  // Fetches through the configured address, which shows that the client really uses the variable
  // and does not just report it.
  auto newest = NewDataDragonClient().GetMostRecentVersion();
  ASSERT_TRUE(newest.ok()) << newest.error().text();
  EXPECT_EQ(*newest, "15.12.1");
  EXPECT_EQ(server.requests().back().path, kVersionsPath);
}

}  // namespace
}  // namespace varlo::datadragon
