#include "platform/websocket_handshake_posix.hpp"

#ifdef __APPLE__
#include <CommonCrypto/CommonDigest.h>
#else
#include <openssl/evp.h>
#endif

#include <array>
#include <cstddef>

#include "common/base64.hpp"

namespace varlo::platform::websocket {
namespace {

constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// SHA-1 from the system's own library: CommonCrypto in macOS's libSystem, elsewhere OpenSSL's
// libcrypto, which libcurl loads already.
std::string sha1(std::string_view bytes) {
  std::array<unsigned char, 20> digest{};
#ifdef __APPLE__
  CC_SHA1(bytes.data(), static_cast<CC_LONG>(bytes.size()), digest.data());
#else
  unsigned size = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr)) {
    return std::string();  // matches no accept key
  }
#endif
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Whether the comma-separated list `value` holds `token`, in any letter case.
bool listHolds(std::string_view value, std::string_view token) {
  while (!value.empty()) {
    auto comma = value.find(',');
    if (equalsIgnoringCase(trimmed(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

Result<std::string> handshakeRequest(const HttpRequest& request, std::string_view key) {
  std::string_view rest = request.url;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
  }
  auto pathAt = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, pathAt);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string path(pathAt == std::string_view::npos ? "" : rest.substr(pathAt));
  path = path.substr(0, path.find('#'));
  if (path.empty() || path.front() != '/') path.insert(0, "/");

  std::string head =
      "GET " + path + " HTTP/1.1\r\nHost: " + std::string(authority) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + std::string(key) +
      "\r\nSec-WebSocket-Version: 13\r\n";
  for (const auto& [name, value] : request.headers) {
    // A line break would let a value add headers of its own.
    if ((name + value).find_first_of("\r\n") != std::string::npos) {
      return Error(fill("line break in header %s", name));
    }
    head += name + ": " + value + "\r\n";
  }
  return head + "\r\n";
}

std::string acceptKey(std::string_view key) {
  std::string keyed(key);
  keyed += kGuid;
  return base64(sha1(keyed));
}

Status checkHandshakeReply(std::string_view head, std::string_view key) {
  auto lineEnd = head.find("\r\n");
  std::string_view statusLine = head.substr(0, lineEnd);
  auto blank = statusLine.find(' ');
  std::string_view status =
      blank == std::string_view::npos ? statusLine : statusLine.substr(blank + 1);
  if (!statusLine.starts_with("HTTP/1.1 ") || !status.starts_with("101")) {
    return Error(fill("WebSocket upgrade refused: %s", status));
  }
  bool upgrade = false, connection = false, accepted = false;
  const std::string wanted = acceptKey(key);
  std::string_view lines = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);
  while (!lines.empty()) {
    auto end = lines.find("\r\n");
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? "" : lines.substr(end + 2);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trimmed(line.substr(0, colon));
    std::string_view value = trimmed(line.substr(colon + 1));
    if (equalsIgnoringCase(name, "Upgrade")) upgrade = equalsIgnoringCase(value, "websocket");
    if (equalsIgnoringCase(name, "Connection")) connection = listHolds(value, "upgrade");
    if (equalsIgnoringCase(name, "Sec-WebSocket-Accept")) accepted = value == wanted;
  }
  if (!upgrade || !connection) return Error("WebSocket upgrade answered without an upgrade");
  if (!accepted) return Error("WebSocket upgrade answered with a wrong accept key");
  return {};
}

}  // namespace varlo::platform::websocket
