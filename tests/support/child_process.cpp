/*
 * Runs a program as a child process with pipes on its three standard streams, and lets a test
 * write to it, wait for its output or its end, and kill it. Two reader threads append the output
 * to strings under one mutex and signal a condition variable, on which the waiting methods and the
 * destructor sleep. Once the child has been reaped its status is kept, and later calls use that
 * instead of the process id.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/close_on_exec.hpp"

extern char** environ;

namespace varlo::testing {

// A program that cannot be started does not throw here, since that is only known in the child. It
// shows as an exit status from wait(): 126 when the working folder cannot be entered, 127 when
// execve fails.
ChildProcess::ChildProcess(const Options& options) {
  int in[2], out[2], err[2];
  // Close-on-exec, so that no other child started meanwhile holds these pipes open.
  if (!pipeClosedOnExec(in) || !pipeClosedOnExec(out) || !pipeClosedOnExec(err)) {
    throw std::runtime_error("unable to make pipes");
  }
  // Everything the child needs is made before fork: after it only async-signal-safe calls are made.
  std::vector<std::string> argv{options.program.string()};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  // These pointers lead into the strings of `argv`, which must not grow or change from here on.
  // execve needs the null at the end.
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    auto equals = text.find('=');
    // Only the first "=" separates, so "A=b=c" gives the name "A" and the value "b=c".
    if (equals != std::string::npos) environment[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      environment[name] = *value;
    } else {
      // An entry without a value takes the variable away from the child, which differs from
      // setting it to "".
      environment.erase(name);
    }
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string folder = options.workingFolder.string();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("unable to fork");
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The copies made by dup2 stay open across execve; the originals are no longer needed. A child
    // that kept in[1] would never see the end of its own input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // _exit leaves without running the exit handlers or flushing the buffers that were copied from
    // the test process.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's ends were closed just above: a write end still held here would keep the readers
  // from ever seeing the end. Ignoring SIGPIPE makes a write to a child that has ended fail
  // instead of killing the test.
  input_ = in[1];
  ::signal(SIGPIPE, SIG_IGN);
  readers_.emplace_back([this, fd = out[0]] { collect(fd, &out_); });
  readers_.emplace_back([this, fd = err[0]] { collect(fd, &err_); });
}

ChildProcess::~ChildProcess() {
  kill();
  closeInput();
  {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return streamsEnded_ == 2; });
  }
  // Set only after the wait, so that output still arriving is not cut off. It frees a reader whose
  // pipe never closes, and without it the join could block for good.
  abandoned_ = true;
  for (auto& reader : readers_) reader.join();
}

void ChildProcess::collect(int fd, std::string* into) {
  char buffer[4096];
  for (;;) {
    // The wait is limited to 100 ms so that `abandoned_` is looked at regularly; a plain read
    // would block as long as anyone holds the pipe open. Output that is ready is still read first.
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 100);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0 || (polled == 0 && abandoned_)) break;
    if (polled == 0) continue;
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    std::lock_guard lock(mutex_);
    into->append(buffer, static_cast<std::size_t>(got));
    changed_.notify_all();
  }
  ::close(fd);
  std::lock_guard lock(mutex_);
  // Counted after the last append, so a count of 2 means that both strings are complete or given
  // up.
  ++streamsEnded_;
  changed_.notify_all();
}

void ChildProcess::writeInput(const std::string& text) {
  if (input_ >= 0) (void)!::write(input_, text.data(), text.size());
}

void ChildProcess::closeInput() {
  if (input_ >= 0) ::close(input_);
  // Makes a second call do nothing. The destructor calls this again, and by then the number could
  // belong to another open file.
  input_ = -1;
}

std::string ChildProcess::out() const {
  std::lock_guard lock(mutex_);
  return out_;
}

std::string ChildProcess::err() const {
  std::lock_guard lock(mutex_);
  return err_;
}

bool ChildProcess::waitFor(const std::function<bool(const std::string&, const std::string&)>& ready,
                           std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // `ready` runs with the mutex held, so it must use its arguments and not call out() or err(),
  // which would lock it again.
  return changed_.wait_for(lock, limit, [&] { return ready(out_, err_); });
}

bool ChildProcess::waitForOut(const std::string& text, std::chrono::milliseconds limit) const {
  return waitFor([&](const std::string& out,
                     const std::string&) { return out.find(text) != std::string::npos; },
                 limit);
}

bool ChildProcess::waitForErr(const std::string& text, std::chrono::milliseconds limit) const {
  return waitFor([&](const std::string&,
                     const std::string& err) { return err.find(text) != std::string::npos; },
                 limit);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
  // A reaped child cannot be waited for twice, so the kept status answers later calls.
  if (status_) return status_;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // An end by signal is given as 128 plus its number, as shells do: SIGKILL, 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::unique_lock lock(mutex_);
      // The child's end does not mean that its output has been read, so the rest of the time goes
      // to the readers. The status is returned even if they are not done.
      changed_.wait_until(lock, deadline, [this] { return streamsEnded_ == 2; });
      return status_;
    }
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::kill() {
  // After reaping, the system may give the same id to another process, so no signal is sent then.
  if (status_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  (void)wait(std::chrono::seconds(10));
}

// Counts without overlap, as the search goes on after each match: "aa" is found once in "aaa".
std::size_t countOf(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace varlo::testing
