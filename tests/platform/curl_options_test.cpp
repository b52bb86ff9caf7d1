// The protocol rules hold with a libcurl that knows only their older bit-mask form, as macOS 11
// and 12 ship it.
#include "platform/curl_options_posix.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/raw_http_server.hpp"

namespace varlo::platform {
namespace {

// Answers as a libcurl that has never heard of the option would, and sets nothing. Any rule that
// holds afterwards must have come from the bit mask.
CURLcode unknownOption(CURL*, CURLoption, const char*) {
  return CURLE_UNKNOWN_OPTION;
}
// A refusal of another kind, from a libcurl that knows the option but rejects its value.
CURLcode badArgument(CURL*, CURLoption, const char*) {
  return CURLE_BAD_FUNCTION_ARGUMENT;
}

// Reports every byte as taken, since libcurl treats any smaller count as a write error and ends
// the transfer. Without a write function it would print the body to standard output.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

TEST(CurlOptions, ProtocolRulesFallBackToTheBitMaskOnAnOlderLibcurl) {
  // "/first" redirects to "/second", both on plain HTTP.
  testing::RawHttpServer server([](const std::string& head, const std::string&) {
    if (head.starts_with("GET /first ")) {
      return std::string("HTTP/1.1 302 Found\r\nLocation: /second\r\nContent-Length: 0\r\n\r\n");
    }
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  struct Case {
    const char* what;
    ProtocolRule rule;
    TextOptionSetter setByName;
    const char* path;
    CURLcode performed;
    std::size_t requestsSeen;
  };
  // The transfer rule stops a plain HTTP address before anything is sent, so the server sees no
  // request. The redirect rule lets the first request out and refuses to follow its answer, so the
  // server sees one. Each pair expects the same outcome by name and by mask.
  const std::vector<Case> cases = {
      {"HTTPS only, by name", ProtocolRule::transfer, setTextOption, "/second",
       CURLE_UNSUPPORTED_PROTOCOL, 0},
      {"HTTPS only, by mask", ProtocolRule::transfer, unknownOption, "/second",
       CURLE_UNSUPPORTED_PROTOCOL, 0},
      {"redirects to HTTPS only, by name", ProtocolRule::redirects, setTextOption, "/first",
       CURLE_UNSUPPORTED_PROTOCOL, 1},
      {"redirects to HTTPS only, by mask", ProtocolRule::redirects, unknownOption, "/first",
       CURLE_UNSUPPORTED_PROTOCOL, 1},
  };
  std::size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
    ASSERT_TRUE(easy);
    const std::string url = server.url(c.path);
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    // Off by default in libcurl: without it the 302 would be the final answer, and the redirect
    // rule would never be tried.
    curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, discard);
    EXPECT_EQ(allowProtocols(easy.get(), c.rule, "https", CURLPROTO_HTTPS, c.setByName), CURLE_OK);
    EXPECT_EQ(curl_easy_perform(easy.get()), c.performed);
    // The server keeps the heads of all cases, so the number seen before this case is subtracted.
    EXPECT_EQ(server.heads().size() - seen, c.requestsSeen);
    seen = server.heads().size();
  }

  // Only an option that libcurl does not know falls back; any other refusal is reported.
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), curl_easy_cleanup);
  // Falling back here too would hide the failure, so the setter's own code must come back
  // unchanged.
  EXPECT_EQ(
      allowProtocols(easy.get(), ProtocolRule::transfer, "https", CURLPROTO_HTTPS, badArgument),
      CURLE_BAD_FUNCTION_ARGUMENT);
}

}  // namespace
}  // namespace varlo::platform
