// A child program for the tests, built for the platform under test.
//
// Run as varlo_test_child, its first argument picks what it does:
//   args A B ...  writes each further argument followed by a NUL byte
//   exit N        ends with status N
//   output N      writes N bytes to standard output and N to standard error
//   stdin         writes how many bytes standard input held
//   descriptors   writes the numbers of the descriptors open in it, each followed by a blank
//                 (not on Windows)
// Copied under the name of a file manager (explorer, xdg-open, open), it records its arguments in
// the file "arguments" of its own folder, and where there are descriptors, the ones it was
// started with in "descriptors".
// Copied under the name wmic, it stands in for the listing command: it writes the file "listing"
// of its own folder and ends with the status in the file "status" there (0 when absent).
// Copied under the name LeagueClientUx, it stands in for the game client: it makes the file
// "running" in its own folder, holding its process id, so that a test can tell when it has
// started and write a lockfile that names it, and waits three minutes, or until the test ends
// it. Under any other name, the mode `wait` does the same: another program, whose id a lockfile
// may name.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::path ownPath([[maybe_unused]] const char* argv0) {
#ifdef _WIN32
  wchar_t path[32768];
  DWORD length = ::GetModuleFileNameW(nullptr, path, 32768);
  return fs::path(std::wstring(path, length));
#elif defined(__linux__)
  return fs::read_symlink("/proc/self/exe");
#else
  return fs::absolute(argv0);
#endif
}

#ifdef _WIN32
std::string utf8(const wchar_t* text) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(size, '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(size - 1);
  return bytes;
}
#endif

unsigned long processId() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// The descriptors open in this process, before it opens any of its own.
std::string openDescriptors() {
  std::string open;
#ifndef _WIN32
  for (int fd = 0; fd < 1024; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) open += std::to_string(fd) + ' ';
  }
#endif
  return open;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

int run(const std::vector<std::string>& args) {
  const fs::path self = ownPath(args[0].c_str());
  const std::string name = self.stem().string();
  if (name == "wmic") {
    write(stdout, readAll(self.parent_path() / "listing"));
    std::istringstream status(readAll(self.parent_path() / "status"));
    int code = 0;
    status >> code;
    return code;
  }
  if (name == "LeagueClientUx" || (args.size() > 1 && args[1] == "wait")) {
    // Written whole before it appears under its name.
    std::ofstream(self.parent_path() / "running.partial", std::ios::binary) << processId() << '\n';
    fs::rename(self.parent_path() / "running.partial", self.parent_path() / "running");
    std::this_thread::sleep_for(std::chrono::minutes(3));
    return 0;
  }
  if (name == "explorer" || name == "xdg-open" || name == "open") {
    const std::string descriptors = openDescriptors();
#ifndef _WIN32
    std::ofstream(self.parent_path() / "descriptors", std::ios::binary) << descriptors;
#endif
#ifdef _WIN32
    // Explorer reads its command line by rules of its own, so the line is kept as given too.
    std::ofstream(self.parent_path() / "command-line", std::ios::binary)
        << utf8(::GetCommandLineW());
#endif
    std::string recorded;
    for (std::size_t i = 1; i < args.size(); ++i) recorded += args[i] + '\0';
    std::ofstream(self.parent_path() / "arguments.partial", std::ios::binary) << recorded;
    fs::rename(self.parent_path() / "arguments.partial", self.parent_path() / "arguments");
    return 0;
  }
  const std::string mode = args.size() > 1 ? args[1] : "";
  if (mode == "args") {
    for (std::size_t i = 2; i < args.size(); ++i) write(stdout, args[i] + '\0');
    return 0;
  }
  if (mode == "exit" && args.size() > 2) return std::stoi(args[2]);
  if (mode == "output" && args.size() > 2) {
    const std::string bytes(std::stoul(args[2]), 'x');
    write(stdout, bytes);
    write(stderr, bytes);
    return 0;
  }
  if (mode == "descriptors") {
    write(stdout, openDescriptors());
    return 0;
  }
  if (mode == "stdin") {
    std::string input(std::istreambuf_iterator<char>(std::cin), {});
    write(stdout, std::to_string(input.size()));
    return 0;
  }
  std::fprintf(stderr, "unknown mode \"%s\"\n", mode.c_str());
  return 64;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stdin), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(utf8(argv[i]));
  return run(args);
}
#else
int main(int argc, char** argv) {
  return run(std::vector<std::string>(argv, argv + argc));
}
#endif
