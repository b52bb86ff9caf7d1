#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace varlo::testing {

// A program started for a test, with a pipe to its standard input and its standard output and
// standard error collected as they come.
class ChildProcess {
 public:
  struct Options {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::map<std::string, std::optional<std::string>> env;  // changes to the test's environment
    std::filesystem::path workingFolder;                    // empty: the test's own
  };

  explicit ChildProcess(const Options& options);
  // Kills the child if it still runs. Its output is collected until the pipes close, or for a
  // few seconds when a process it started holds them open (Wine starts services that do).
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void writeInput(const std::string& text);
  void closeInput();

  std::string out() const;
  std::string err() const;

  // Waits until `ready` holds for (standard output, standard error), or the time is up.
  bool waitFor(const std::function<bool(const std::string&, const std::string&)>& ready,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  bool waitForOut(const std::string& text,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  bool waitForErr(const std::string& text,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

  // Waits for the child to end and gives its exit status, or nullopt when the time is up. Output
  // written before the end has been collected by then, unless a grandchild holds the pipes open.
  std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
  void kill();
  pid_t pid() const { return pid_; }

 private:
  void collect(int fd, std::string* into);

  pid_t pid_ = -1;
  int input_ = -1;
  std::optional<int> status_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string out_, err_;
  int streamsEnded_ = 0;
  std::atomic<bool> abandoned_ = false;  // the readers stop even before the pipes close
  std::vector<std::thread> readers_;
};

// Counts the occurrences of `needle` in `text`.
std::size_t countOf(const std::string& text, const std::string& needle);

}  // namespace varlo::testing
