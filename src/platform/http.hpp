#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"

namespace varlo::platform {

// How one HTTPS client behaves; fixed when the client is made.
struct HttpSettings {
  // Verify the server's certificate chain and host name (false for the game client's own
  // self-signed certificate).
  bool verifyCertificate = true;
  // Use the proxy that the environment or the system names (false for the loopback client).
  bool useProxy = true;
  // Redirects followed in a row; 0 follows none.
  int maxRedirects = 0;
  // Bounds so that a peer that accepts and never answers cannot hang a worker.
  std::chrono::seconds connectTimeout{5};
  std::chrono::seconds requestTimeout{30};
  // Replies larger than this fail instead of exhausting memory.
  std::size_t maxBodyBytes = 16u << 20;
};

struct HttpRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;  // sent with its length; no content type is added
};

struct HttpResponse {
  int status = 0;
  std::string statusText;  // "200 OK": the code, a blank and the reason phrase as received
  std::string body;
};

// Makes a request, refusing a URL that the client could not send to: a scheme other than http or
// https, no host, or a port that is not all digits.
Result<HttpRequest> newHttpRequest(std::string method, std::string url,
                                   std::optional<std::string> body = std::nullopt);

// An HTTP/1.1 client. Several threads may send through one client at once; neither waits for the
// other, and each thread keeps its connections alive between its own requests.
class HttpClient {
 public:
  explicit HttpClient(HttpSettings settings);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends the request and reads the whole reply. Failing to connect, to complete the TLS
  // handshake, to send, or to receive the reply within the bounds is an error.
  Result<HttpResponse> send(const HttpRequest& request) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace varlo::platform
