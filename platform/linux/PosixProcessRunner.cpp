#include "platform/linux/PosixProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Clock.h"

extern char** environ;

namespace kestrune::platform {

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The argument and environment arrays of a child, built before it is started: after
// fork only async-signal-safe calls may be made.
struct ChildArrays {
  std::vector<std::string> envStore;
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ChildArrays(const ProcessSpec& spec) {
    argv.push_back(const_cast<char*>(spec.program.c_str()));
    for (const auto& a : spec.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (char** e = environ; e && *e; ++e) {
      std::string entry = *e;
      auto name = entry.substr(0, entry.find('='));
      bool replaced = false;
      for (const auto& [key, value] : spec.environment) replaced = replaced || key == name;
      if (!replaced) envStore.push_back(std::move(entry));
    }
    for (const auto& [key, value] : spec.environment) envStore.push_back(key + "=" + value);
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
};

// True once the child has ended; the child is left a zombie (not reaped), so its process
// id, and with it its process group id, cannot be taken by another process yet.
bool hasEnded(pid_t pid) {
  siginfo_t info{};
  for (;;) {
    int rc = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (rc == 0) return info.si_pid == pid;
    if (errno != EINTR) return true;  // nothing left to wait for
  }
}

// Reaps the child; its exit status, or 128 + the signal that ended it.
std::optional<int> reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return std::nullopt;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

// The read end of the child's standard error; only its last bytes are kept.
class ErrorTail {
 public:
  ErrorTail(int fd, std::size_t keep) : fd_(fd), keep_(keep) {}
  ~ErrorTail() {
    if (fd_ >= 0) ::close(fd_);
  }
  ErrorTail(const ErrorTail&) = delete;
  ErrorTail& operator=(const ErrorTail&) = delete;

  // Waits up to `seconds` for output, reading what arrives.
  void waitAndRead(double seconds) {
    int ms = static_cast<int>(seconds * 1000);
    if (fd_ < 0) {
      ::poll(nullptr, 0, ms);
      return;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) > 0) readOnce();
  }
  // Reads what is left without waiting: something the child left running may hold the
  // pipe open, so its end is never waited for.
  std::string finish() {
    if (fd_ >= 0) {
      ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
      while (readOnce()) {
      }
      ::close(fd_);
      fd_ = -1;
    }
    if (bytes_.size() > keep_) bytes_.erase(0, bytes_.size() - keep_);
    return std::move(bytes_);
  }

 private:
  bool readOnce() {
    char buf[4096];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) {
      bytes_.append(buf, static_cast<std::size_t>(n));
      if (bytes_.size() > 2 * keep_) bytes_.erase(0, bytes_.size() - keep_);
      return true;
    }
    if (n < 0 && errno == EINTR) return true;
    if (n == 0 || errno != EAGAIN) {
      ::close(fd_);
      fd_ = -1;
    }
    return false;
  }

  int fd_;
  std::size_t keep_;
  std::string bytes_;
};

// Stops the child and what it started in its group for good: the polite request, a
// grace period, then SIGKILL to the group; the child is reaped before this returns.
void stopForGood(pid_t pid, ErrorTail& errors) {
  ::killpg(pid, SIGTERM);
  auto& clock = SystemClock::shared();
  const double graceEnd = clock.monotonic() + processStopGraceSeconds;
  while (!hasEnded(pid) && clock.monotonic() < graceEnd) errors.waitAndRead(0.01);
  // The child is still unreaped here, so the group id still names only its group:
  // whatever ignored the request (the child or something it started) is killed now.
  ::killpg(pid, SIGKILL);
  reap(pid);
}

std::string notFound(const std::string& program) { return "the program \"" + program + "\" was not found"; }

}  // namespace

std::optional<std::string> findProgram(const std::string& program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    if (isExecutableFile(program)) return program;
    return std::nullopt;
  }
  const char* p = std::getenv("PATH");
  std::string path = p && *p ? p : "/usr/local/bin:/usr/bin:/bin";
  std::size_t pos = 0;
  while (pos <= path.size()) {
    auto end = path.find(':', pos);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(pos, end - pos);
    pos = end + 1;
    if (dir.empty() || dir.front() != '/') continue;  // a relative PATH entry is never trusted
    std::string candidate = dir + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

ProcessOutcome PosixProcessRunner::run(const ProcessSpec& spec) {
  ProcessOutcome outcome;
  auto program = findProgram(spec.program);
  if (!program) {
    outcome.startError = notFound(spec.program);
    return outcome;
  }
  ChildArrays arrays(spec);

  int err[2] = {-1, -1};
  if (spec.keepErrorBytes > 0 && ::pipe2(err, O_CLOEXEC) != 0) {
    outcome.startError = std::string("could not start: ") + std::strerror(errno);
    return outcome;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  if (err[1] >= 0)
    posix_spawn_file_actions_adddup2(&files, err[1], 2);
  else
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  if (spec.workingFolder) posix_spawn_file_actions_addchdir_np(&files, spec.workingFolder->c_str());

  // Its own process group lets a stop reach the tools the child starts as well; no
  // blocked signals and default handlers, whatever this process set.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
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
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, program->c_str(), &files, &attr, arrays.argv.data(), arrays.envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (err[1] >= 0) ::close(err[1]);
  ErrorTail errors(err[0], spec.keepErrorBytes);
  if (rc != 0) {
    outcome.startError = "could not start \"" + spec.program + "\": " + std::strerror(rc);
    return outcome;
  }
  outcome.started = true;

  auto& clock = SystemClock::shared();
  const double start = clock.monotonic();
  const double deadline = spec.timeLimit > 0 ? start + spec.timeLimit : std::numeric_limits<double>::infinity();
  double nextQuestion = start + processStopQuestionSeconds;
  while (!hasEnded(pid)) {
    double now = clock.monotonic();
    bool stop = !(now < deadline);
    if (!stop && spec.shouldStop && now >= nextQuestion) {
      nextQuestion = now + processStopQuestionSeconds;
      stop = spec.shouldStop();
    }
    if (stop) {
      stopForGood(pid, errors);
      outcome.stopped = true;
      outcome.errorText = errors.finish();
      return outcome;
    }
    errors.waitAndRead(processPollSeconds);
  }
  outcome.status = reap(pid);
  outcome.errorText = errors.finish();
  return outcome;
}

std::optional<std::string> PosixProcessRunner::launchDetached(const ProcessSpec& spec) {
  auto program = findProgram(spec.program);
  if (!program) return notFound(spec.program);
  ChildArrays arrays(spec);
  const char* dir = spec.workingFolder ? spec.workingFolder->c_str() : nullptr;

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::string("could not start: ") + std::strerror(errno);

  pid_t middle = ::fork();
  if (middle < 0) {
    int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return std::string("could not start: ") + std::strerror(e);
  }
  if (middle == 0) {
    // The middle child starts the program and ends at once, so the program is adopted
    // by init and this process has no child left to reap. Only async-signal-safe calls
    // from here on.
    ::setsid();
    pid_t child = ::fork();
    if (child == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      int devnull = ::open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        if (devnull > 2) ::close(devnull);
      }
      int e = 0;
      if (dir && ::chdir(dir) != 0) e = errno;
      if (!e) {
        ::execve(program->c_str(), arrays.argv.data(), arrays.envp.data());
        e = errno;
      }
      ssize_t ignored = ::write(report[1], &e, sizeof e);
      (void)ignored;
      ::_exit(127);
    }
    if (child < 0) {
      int e = errno;
      ssize_t ignored = ::write(report[1], &e, sizeof e);
      (void)ignored;
    }
    ::_exit(0);
  }
  ::close(report[1]);
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes on a successful exec and carries errno on a failed one.
  int e = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof e) && e != 0)
    return "could not start \"" + spec.program + "\": " + std::strerror(e);
  return std::nullopt;
}

}  // namespace kestrune::platform
