// The floor of Varlo's HTTP stack: the two HTTPS requests of one champion-select pass once the
// client holds the champion's bindings (session, current champion), once a second, over one
// kept-alive libcurl handle, and nothing else. Run by bench_champ_select beside the real program
// to judge its memory and CPU.
//
//   bench_floor PORT TOKEN
//
// Runs until killed; each completed pass writes one byte to standard output.
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

bool get(CURL* easy, const std::string& url) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  return curl_easy_perform(easy) == CURLE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_floor PORT TOKEN\n");
    return 2;
  }
  const std::string base = std::string("https://127.0.0.1:") + argv[1] + "/";
  const std::string credentials = std::string("riot:") + argv[2];

  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(easy, CURLOPT_USERPWD, credentials.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);

  for (auto next = std::chrono::steady_clock::now();; next += std::chrono::seconds(1)) {
    std::this_thread::sleep_until(next);
    bool ok = get(easy, base + "lol-gameflow/v1/session") &&
              get(easy, base + "lol-champ-select/v1/current-champion");
    if (!ok || ::write(STDOUT_FILENO, ".", 1) != 1) return 1;
  }
}
