/*
 * Builds an HTTP request only after its method and URL have passed syntax checks; nothing is sent
 * or resolved here. The URL is narrowed step by step, from scheme to authority to host and port,
 * and the first broken rule ends the check with an error.
 */
#include <algorithm>
#include <string_view>

#include "platform/http.hpp"

namespace varlo::platform {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The characters that HTTP allows in a token; blanks and line breaks are not among them, so a
// method cannot split the request line.
bool isTokenChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Checks the parts of an absolute http(s) URL that decide where it is sent.
Status checkUrl(std::string_view url) {
  // Built in steps: GCC 12 sees a false overlap (-Wrestrict) in "literal" + std::string.
  std::string quoted(1, '"');
  quoted.append(url).push_back('"');
  // The cast keeps bytes from 0x80 up out of the range where char is signed and they would be
  // negative.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
    return Error(fill("invalid URL %s: blank or control character", quoted));
  }
  auto schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) {
    return Error(fill("invalid URL %s: not an absolute URL", quoted));
  }
  auto scheme = lowerAscii(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") {
    return Error(fill("unsupported protocol scheme \"%s\"", scheme));
  }
  auto rest = url.substr(schemeEnd + 3);
  // Cut before looking for '@' or ':', which may also occur in a path or query. With none of the
  // three marks, the whole rest is the authority.
  auto authority = rest.substr(0, rest.find_first_of("/?#"));
  // User information ends at the last '@': "a@[::1]:80" leaves "[::1]:80", which splits into host
  // "[::1]" and port "80".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close == std::string_view::npos) {
      return Error(fill("invalid URL %s: missing ']' in host", quoted));
    }
    host = authority.substr(0, close + 1);
    auto after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) {
      return Error(fill("invalid URL %s: unexpected text after host", quoted));
    }
    if (!after.empty()) port = after.substr(1);
  } else if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    // An IPv6 address needs its brackets: a bare "fe80::1" splits at the first colon into port
    // ":1", which the digit check refuses.
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return Error(fill("invalid URL %s: no host", quoted));
  if (!std::all_of(port.begin(), port.end(), isDigit)) {
    return Error(
        fill("invalid URL %s: invalid port \"" + std::string(port) + "\" after host", quoted));
  }
  return {};
}

}  // namespace

Result<HttpRequest> newHttpRequest(std::string method, std::string url,
                                   std::optional<std::string> body) {
  if (method.empty() || !std::all_of(method.begin(), method.end(), isTokenChar)) {
    return Error(fill("invalid method \"%s\"", method));
  }
  if (auto checked = checkUrl(url); !checked) return checked.error();
  // The strings are moved only now, as the checks and their messages read them first.
  return HttpRequest{std::move(method), std::move(url), {}, std::move(body)};
}

}  // namespace varlo::platform
