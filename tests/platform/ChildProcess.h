#pragma once
// Child processes for tests that stand up real services: a long-running one stopped by
// its pid when the object goes, and a short command run to completion with its output.
// Both take extra environment entries ("NAME=value") that replace inherited ones.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/TestSupport.h"

extern char** environ;

namespace kestrune::test {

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

// Forks and executes; the child's standard output goes to `outFd` (or `logFile`, or
// nowhere), its standard error to `logFile` or nowhere.
inline pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& env, int outFd,
                   const std::string& logFile) {
  auto environment = mergedEnvironment(env);
  auto args = pointers(argv);
  auto envp = pointers(environment);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  int log = logFile.empty() ? ::open("/dev/null", O_WRONLY)
                            : ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  int null = ::open("/dev/null", O_RDONLY);
  ::dup2(null, 0);
  ::dup2(outFd >= 0 ? outFd : log, 1);
  ::dup2(log, 2);
  ::execvpe(args[0], args.data(), envp.data());
  ::_exit(127);
}

}  // namespace detail

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& env = {},
               const std::string& logFile = {}) {
    pid_ = detail::spawn(std::move(argv), env, -1, logFile);
  }
  // Takes over a child started elsewhere.
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess() { stop(); }
  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  ChildProcess& operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
      stop();
      pid_ = other.pid_;
      other.pid_ = -1;
    }
    return *this;
  }

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    return true;
  }
  // SIGTERM, and SIGKILL when it has not gone after five seconds; always reaped.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status;
    for (int i = 0; i < 500; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

struct RunResult {
  int status = -1;  // the exit code; -1 when it did not finish in time or was killed
  std::string out;
};

// Runs a command to completion, at most `timeout` long, and gives its standard output.
inline RunResult runProgram(std::vector<std::string> argv, const std::vector<std::string>& env = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  RunResult result;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t pid = detail::spawn(std::move(argv), env, fds[1], {});
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + kestrune::testing::scaled(timeout);
  bool finished = false;
  char buf[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const auto n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) {
      finished = true;
      break;
    }
    result.out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (!finished) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (finished && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace kestrune::test
