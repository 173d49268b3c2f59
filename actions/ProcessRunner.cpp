#include "actions/ProcessRunner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "model/Log.h"
#include "platform/Clock.h"

extern char** environ;

namespace kestrune::actions {
namespace {

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// True once the child has ended; the child is left a zombie (not reaped), so its
// process id, and with it its process group id, cannot be taken by another process yet.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0) return info.si_pid == pid;
    if (errno != EINTR) return true;  // nothing left to wait for
  }
}

int reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Stops the child and what it started in its group for good, then reaps the child.
void stopForGood(pid_t pid) {
  killpg(pid, SIGTERM);
  auto& clock = platform::SystemClock::shared();
  const double graceEnd = clock.monotonic() + processStopGraceSeconds;
  while (!hasEnded(pid) && clock.monotonic() < graceEnd) sleepSeconds(0.01);
  // The child is still unreaped here, so the group id still names only its group:
  // whatever ignored the request (the child or something it started) is killed now.
  killpg(pid, SIGKILL);
  reap(pid);
}

// Starts the child in its own process group with no blocked signals and default
// handlers, whatever this process set; gives its id, or the error number.
int spawnChild(const std::string& path, const std::vector<std::string>& arguments, pid_t& pid) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (int rc = posix_spawnattr_init(&attr); rc != 0) return rc;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

}  // namespace

std::optional<int> runProcess(const std::string& path, const std::vector<std::string>& arguments,
                              const LockCheck& isLocked, double timeLimit) {
  // Its own process group lets a stop reach the tools the child starts as well.
  pid_t pid = -1;
  if (spawnChild(path, arguments, pid) != 0) return std::nullopt;

  auto& clock = platform::SystemClock::shared();
  const double deadline = clock.monotonic() + timeLimit;
  long polls = 0;
  while (!hasEnded(pid)) {
    if (!(clock.monotonic() < deadline)) {
      stopForGood(pid);
      return std::nullopt;
    }
    sleepSeconds(processPollSeconds);
    ++polls;
    if (polls % processPollsPerLockCheck == 0 && isLocked && isLocked()) {
      stopForGood(pid);
      return std::nullopt;
    }
  }
  int status = reap(pid);
  if (status < 0) return std::nullopt;
  return status;
}

void launchTool(const std::string& path, const std::vector<std::string>& arguments) {
  pid_t pid = -1;
  if (int rc = spawnChild(path, arguments, pid); rc != 0) {
    logLine(path + " failed: " + std::strerror(rc));
    return;
  }
  // Nobody waits for the tool, so a small thread of its own reaps it when it ends.
  std::thread([pid] { reap(pid); }).detach();
}

}  // namespace kestrune::actions
