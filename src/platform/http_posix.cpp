#include <curl/curl.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/curl_errors_posix.hpp"
#include "platform/curl_options_posix.hpp"
#include "platform/http.hpp"

namespace varlo::platform {
namespace {

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// What one transfer collects from libcurl's callbacks.
struct Transfer {
  std::size_t maxBodyBytes = 0;
  bool bodyTooLarge = false;
  std::string statusText;
  std::string body;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  if (bytes > transfer.maxBodyBytes - transfer.body.size()) {
    transfer.bodyTooLarge = true;
    return 0;  // makes libcurl end the transfer with a write error
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// Keeps the text after the protocol version of the last status line: with redirects and interim
// replies several arrive, and the final reply's comes last.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    auto blank = line.find(' ');
    auto text = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    transfer.statusText = std::string(text);
  }
  return size * count;
}

bool hasHeader(const HttpRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return true;
    }
  }
  return false;
}

// The request's own headers, plus empty lines that keep libcurl from adding headers of its own.
HeaderList headerLines(const HttpRequest& request) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    if (auto* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  for (const auto& [name, value] : request.headers) add(name + ": " + value);
  for (const char* name : {"Accept", "Content-Type", "Expect"}) {
    if (!hasHeader(request, name)) add(std::string(name) + ":");
  }
  return HeaderList(list);
}

}  // namespace

// Every client has an identity that is never reused; a thread's handles for a client live in
// that thread and are dropped once the client's identity has expired.
struct HttpClient::Impl {
  HttpSettings settings;
  std::shared_ptr<const int> identity = std::make_shared<const int>(0);
};

namespace {

// One easy handle per client that this thread has sent through; each handle keeps its own
// connections open for the thread's next request to the same server.
struct ThreadHandle {
  std::weak_ptr<const int> identity;
  Easy easy;
};

thread_local std::unordered_map<const int*, ThreadHandle> threadHandles;

void dropExpiredHandles() {
  std::erase_if(threadHandles, [](const auto& entry) { return entry.second.identity.expired(); });
}

CURL* handleFor(const std::shared_ptr<const int>& identity) {
  dropExpiredHandles();
  auto& slot = threadHandles[identity.get()];
  if (!slot.easy) {
    slot.identity = identity;
    slot.easy.reset(curl_easy_init());
  }
  return slot.easy.get();
}

Status setOptions(CURL* easy, const HttpSettings& settings, const HttpRequest& request,
                  const curl_slist* headers, Transfer& transfer, char* errorText) {
  CurlOptions options(easy);
  options.set(CURLOPT_ERRORBUFFER, errorText);
  options.set(CURLOPT_URL, request.url.c_str());
  options.allow(ProtocolRule::transfer, "http,https", CURLPROTO_HTTP | CURLPROTO_HTTPS);
  options.set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  setConnectionOptions(options, settings);
  options.set(CURLOPT_TIMEOUT_MS, asLong(settings.requestTimeout));
  options.set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));

  options.set(CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
  options.set(CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
  // Never from HTTPS down to plain HTTP, which WinHTTP does not follow either.
  options.allow(ProtocolRule::redirects, "https", CURLPROTO_HTTPS);

  options.set(CURLOPT_HTTPHEADER, headers);
  if (request.body) {
    options.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    options.set(CURLOPT_POSTFIELDS, request.body->data());
    if (request.method != "POST") options.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "HEAD") {
    options.set(CURLOPT_NOBODY, 1L);
  } else {
    options.set(CURLOPT_HTTPGET, 1L);
    if (request.method != "GET") options.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  options.set(CURLOPT_WRITEFUNCTION, onBody);
  options.set(CURLOPT_WRITEDATA, &transfer);
  options.set(CURLOPT_HEADERFUNCTION, onHeader);
  options.set(CURLOPT_HEADERDATA, &transfer);
  return options.status();
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings)
    : impl_(std::make_unique<Impl>(Impl{std::move(settings)})) {
  initCurlOnce();
}

HttpClient::~HttpClient() {
  // This thread's handle goes at once; other threads drop theirs at their next request or exit.
  auto key = impl_->identity.get();
  impl_.reset();
  threadHandles.erase(key);
}

Result<HttpResponse> HttpClient::send(const HttpRequest& request) const {
  CURL* easy = handleFor(impl_->identity);
  if (!easy) return Error("unable to start an HTTP transfer");
  curl_easy_reset(easy);  // keeps the handle's open connections

  Transfer transfer;
  transfer.maxBodyBytes = impl_->settings.maxBodyBytes;
  HeaderList headers = headerLines(request);
  char errorText[CURL_ERROR_SIZE] = "";
  if (auto set = setOptions(easy, impl_->settings, request, headers.get(), transfer, errorText);
      !set) {
    curl_easy_reset(easy);
    return set.error();
  }

  CURLcode code = curl_easy_perform(easy);
  long status = 0, socketError = 0, headerBytes = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &socketError);
  curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
  // The handle outlives this call: leave it pointing at nothing of this stack frame.
  curl_easy_reset(easy);
  if (transfer.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return Error("reply body larger than the limit of " +
                 std::to_string(impl_->settings.maxBodyBytes) + " bytes");
  }
  if (code != CURLE_OK) {
    std::string text = *errorText ? std::string(errorText) : curl_easy_strerror(code);
    const bool replyBegun =
        headerBytes > 0 || !transfer.statusText.empty() || !transfer.body.empty();
    const ErrorKind kind = curlErrorKind(code, socketError, text, replyBegun);
    return Error(std::move(text), kind);
  }
  return HttpResponse{static_cast<int>(status), std::move(transfer.statusText),
                      std::move(transfer.body)};
}

}  // namespace varlo::platform
