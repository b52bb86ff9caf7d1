/*
 * Checks the static data simulator by laying out files in a scratch folder and fetching them with
 * the platform's HTTP client. Each test gets a folder, server and client of its own, so overrides
 * set in one do not reach another. The tests cover plain serving, replies forced by path or for
 * the whole server, and the form of the certificate.
 */
#include <gtest/gtest.h>

#include "platform/http.hpp"
#include "static_data_simulator.hpp"
#include "support/scratch.hpp"

namespace varlo::sim {
namespace {

class StaticDataSimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "api");
    std::filesystem::create_directories(folder.path() / "cdn/15.12.1/data/en_US");
    folder.write("api/versions.json", R"(["15.12.1","15.11.1"])");
    // The Portuguese list stands in the en_US place; the tests compare only its bytes, so the
    // language does not matter.
    folder.write("cdn/15.12.1/data/en_US/champion.json",
                 testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  }

  platform::HttpResponse get(const std::string& path) {
    // `path` has no leading slash because the base URL ends with one; recorded paths and those
    // given to setRawReply do have it.
    auto request = platform::newHttpRequest("GET", server.baseUrl() + path);
    auto response = client.send(*request);
    EXPECT_TRUE(response.ok()) << response.error().text();
    // A failed send is reported above, and the empty response lets the test go on to its own
    // checks.
    return response.ok() ? response.value() : platform::HttpResponse{};
  }

  // Declared before the server, which takes its path and must end before the folder is removed.
  testing::ScratchFolder folder;
  StaticDataSimulator server{{folder.path()}};
  platform::HttpClient client{platform::HttpSettings{false, false}};
};

TEST_F(StaticDataSimulatorTest, ServesTheFilesOfItsFolder) {
  auto versions = get("api/versions.json");
  EXPECT_EQ(versions.status, 200);
  EXPECT_EQ(versions.body, R"(["15.12.1","15.11.1"])");
  auto champions = get("cdn/15.12.1/data/en_US/champion.json");
  EXPECT_EQ(champions.body, testing::readFile(VARLO_FIXTURES_DIR "/champion-15.12.1-pt_BR.json"));
  // This version is listed in versions.json but has no file.
  EXPECT_EQ(get("cdn/15.11.1/data/en_US/champion.json").status, 404);
  EXPECT_EQ(server.requests().back().path, "/cdn/15.11.1/data/en_US/champion.json");
}

TEST_F(StaticDataSimulatorTest, OverridesStatusAndBodies) {
  server.setRawReply("/api/versions.json", RawReply{503, "<html>busy</html>"});
  auto raw = get("api/versions.json");
  EXPECT_EQ(raw.status, 503);
  EXPECT_EQ(raw.body, "<html>busy</html>");

  server.setRawReply("/api/versions.json", std::nullopt);
  // Only the status changes: the body is still the file's.
  server.setStatus(500);
  auto failing = get("api/versions.json");
  EXPECT_EQ(failing.status, 500);
  EXPECT_EQ(failing.body, R"(["15.12.1","15.11.1"])");

  server.setBody("not json");
  EXPECT_EQ(get("cdn/15.12.1/data/en_US/champion.json").body, "not json");
}

TEST_F(StaticDataSimulatorTest, GivesItsAuthorityAsPem) {
  EXPECT_TRUE(server.authorityPem().starts_with("-----BEGIN CERTIFICATE-----\n"));
  EXPECT_TRUE(server.authorityPem().ends_with("-----END CERTIFICATE-----\n"));
}

}  // namespace
}  // namespace varlo::sim
