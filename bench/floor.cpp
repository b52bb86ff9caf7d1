// The floor of Varlo's HTTP stack: the three HTTPS requests of one champion-select pass (session,
// current champion, patch of the bindings), once a second, over one kept-alive libcurl handle, and
// nothing else. Run by bench_champ_select beside the real program to judge its memory and CPU.
//
//   bench_floor PORT TOKEN BODY_FILE
//
// Runs until killed; each completed pass writes one byte to standard output.
#include <curl/curl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

bool perform(CURL* easy, const std::string& url, const char* method, const std::string* body) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
  if (body) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  return curl_easy_perform(easy) == CURLE_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_floor PORT TOKEN BODY_FILE\n");
    return 2;
  }
  const std::string base = std::string("https://127.0.0.1:") + argv[1] + "/";
  const std::string credentials = std::string("riot:") + argv[2];
  std::ifstream in(argv[3], std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string body = content.str();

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
    bool ok = perform(easy, base + "lol-gameflow/v1/session", "GET", nullptr) &&
              perform(easy, base + "lol-champ-select/v1/current-champion", "GET", nullptr) &&
              perform(easy, base + "lol-game-settings/v1/input-settings", "PATCH", &body);
    if (!ok || ::write(STDOUT_FILENO, ".", 1) != 1) return 1;
  }
}
