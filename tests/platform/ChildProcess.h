#pragma once
// The one way the tests start a child process: a program with extra environment
// ("NAME=value" entries that replace inherited ones), its standard input and output
// piped to the test when asked, its standard error (and its output when not piped) in a
// file, nowhere, or the test's own; stopped (SIGTERM, then SIGKILL), to its whole process
// group when it has one of its own, and always reaped, when the object goes. And a
// short command run to completion with its output.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/TestSupport.h"

extern char** environ;

namespace kestrune::test {

struct ChildOptions {
  // "NAME=value" entries over the test's own environment.
  std::vector<std::string> env;
  // Where its standard error goes, and its standard output when that is not piped: this
  // file (appended to, or emptied first with `truncateLog`); without one, nowhere, or
  // with `keepTestOutput` the test's own.
  std::filesystem::path log;
  bool truncateLog = false;
  bool keepTestOutput = false;
  // Its standard input and output as pipes of the test (write(), line(), readSome()).
  bool pipeInput = false;
  bool pipeOutput = false;
  // In a process group of its own, stopped as a whole: for a program that starts others.
  bool ownGroup = false;
  // How long stop() waits after SIGTERM before SIGKILL.
  std::chrono::milliseconds stopGrace{5000};
};

namespace detail {

inline std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> out;
  auto key = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const auto& x : extra) replaced = replaced || key(x) == key(entry);
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

inline std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace detail

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  ChildProcess() = default;
  ChildProcess(std::vector<std::string> argv, ChildOptions options) : options_(std::move(options)) {
    start(std::move(argv));
  }
  // Standard output and error to `logFile` (appended), or nowhere.
  ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& env = {}, const std::string& logFile = {})
      : ChildProcess(std::move(argv), logged(env, logFile)) {}
  ~ChildProcess() {
    stop();
    closePipes();
  }
  ChildProcess(ChildProcess&& other) noexcept { take(other); }
  ChildProcess& operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
      stop();
      closePipes();
      take(other);
    }
    return *this;
  }

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  bool running() {
    if (pid_ <= 0) return false;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return false;
    }
    return true;
  }

  // Writes to its standard input; false when it does not take it all.
  bool write(std::string_view text) {
    while (!text.empty() && in_ >= 0) {
      const auto n = ::write(in_, text.data(), text.size());
      if (n <= 0) return false;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
    return text.empty();
  }
  // Appends what its standard output has, waiting until `until` for something; false
  // when nothing came in time or the output ended.
  bool readSome(std::string& into, Clock::time_point until) {
    if (out_ < 0) return false;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left < 0) return false;
      pollfd p{out_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left) + 1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char buf[65536];
      const auto n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      into.append(buf, static_cast<std::size_t>(n));
      return true;
    }
  }
  // The next line of its standard output, waiting at most `ms` (scaled); empty when
  // none came.
  std::string line(int ms = 15000) {
    const auto until = Clock::now() + std::chrono::milliseconds(kestrune::testing::scaledMs(ms));
    for (;;) {
      if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
        std::string text = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return text;
      }
      if (!readSome(pending_, until)) return {};
    }
  }

  // Waits at most `limit` (scaled) for it to end by itself, calling `between` meanwhile
  // (to keep an event loop turning); its exit status, or -1 when it did not end or was
  // ended by a signal.
  int wait(std::chrono::milliseconds limit = std::chrono::milliseconds(10000),
           const std::function<void()>& between = nullptr) {
    const auto until = Clock::now() + kestrune::testing::scaled(limit);
    while (running()) {
      if (Clock::now() >= until) return -1;
      if (between) between();
      std::this_thread::sleep_for(std::chrono::milliseconds(between ? 1 : 10));
    }
    return exitStatus_;
  }

  // SIGTERM, and SIGKILL when it has not gone after the grace; always reaped.
  void stop() {
    if (pid_ <= 0) return;
    send(SIGTERM);
    const auto until = Clock::now() + options_.stopGrace;
    while (running()) {
      if (Clock::now() >= until) {
        send(SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  static ChildOptions logged(const std::vector<std::string>& env, const std::string& logFile) {
    ChildOptions options;
    options.env = env;
    options.log = logFile;
    return options;
  }
  void start(std::vector<std::string> argv) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (options_.pipeInput && ::pipe2(in, O_CLOEXEC) != 0) return;
    if (options_.pipeOutput && ::pipe2(out, O_CLOEXEC) != 0) return;
    // Everything the child needs is made before the fork: the child only execs.
    auto environment = detail::mergedEnvironment(options_.env);
    auto args = detail::pointers(argv);
    auto envp = detail::pointers(environment);
    const int logFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (options_.truncateLog ? O_TRUNC : O_APPEND);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (options_.ownGroup) ::setpgid(0, 0);
      int log = -1;
      if (!options_.log.empty())
        log = ::open(options_.log.c_str(), logFlags, 0600);
      else if (!options_.keepTestOutput)
        log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      const int input = options_.pipeInput ? in[0] : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      ::dup2(input, 0);
      if (options_.pipeOutput)
        ::dup2(out[1], 1);
      else if (log >= 0)
        ::dup2(log, 1);
      if (log >= 0) ::dup2(log, 2);
      ::execvpe(args[0], args.data(), envp.data());
      ::_exit(127);
    }
    if (in[0] >= 0) ::close(in[0]);
    if (out[1] >= 0) ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    if (pid_ < 0) closePipes();
  }
  void send(int number) {
    if (options_.ownGroup) ::kill(-pid_, number);
    ::kill(pid_, number);
  }
  void closePipes() {
    if (in_ >= 0) ::close(in_);
    if (out_ >= 0) ::close(out_);
    in_ = out_ = -1;
  }
  void take(ChildProcess& other) {
    options_ = std::move(other.options_);
    pid_ = std::exchange(other.pid_, -1);
    in_ = std::exchange(other.in_, -1);
    out_ = std::exchange(other.out_, -1);
    pending_ = std::move(other.pending_);
    exitStatus_ = other.exitStatus_;
  }

  ChildOptions options_;
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string pending_;
  int exitStatus_ = -1;
};

struct RunResult {
  int status = -1;  // the exit code; -1 when it did not finish in time or was killed
  std::string out;
};

// Runs a command to completion, at most `timeout` long (scaled), and gives its standard
// output.
inline RunResult runProgram(std::vector<std::string> argv, const std::vector<std::string>& env = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  RunResult result;
  ChildOptions options;
  options.env = env;
  options.pipeOutput = true;
  options.stopGrace = {};
  ChildProcess child(std::move(argv), std::move(options));
  if (!child.started()) return result;
  const auto until = ChildProcess::Clock::now() + kestrune::testing::scaled(timeout);
  while (child.readSome(result.out, until)) {
  }
  if (ChildProcess::Clock::now() >= until) return result;  // stopped, unfinished, when `child` goes
  // Its output ended: it is ending.
  result.status = child.wait(timeout);
  return result;
}

}  // namespace kestrune::test
