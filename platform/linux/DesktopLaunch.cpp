#include "platform/linux/DesktopLaunch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrune::platform {

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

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

std::optional<std::string> launchDetached(const std::vector<std::string>& args,
                                          const std::optional<std::string>& workingFolder) {
  if (args.empty()) return "nothing to start";
  auto program = findProgram(args.front());
  if (!program) return "the program \"" + args.front() + "\" was not found";

  // Everything the children need is prepared here: after fork only async-signal-safe
  // calls are made.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* dir = workingFolder ? workingFolder->c_str() : nullptr;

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
    // by init and this process has no child left to reap.
    ::setsid();
    pid_t child = ::fork();
    if (child == 0) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      int err = 0;
      if (dir && ::chdir(dir) != 0) err = errno;
      if (!err) {
        ::execv(program->c_str(), argv.data());
        err = errno;
      }
      ssize_t ignored = ::write(report[1], &err, sizeof err);
      (void)ignored;
      ::_exit(127);
    }
    if (child < 0) {
      int err = errno;
      ssize_t ignored = ::write(report[1], &err, sizeof err);
      (void)ignored;
    }
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err) && err != 0)
    return "could not start \"" + args.front() + "\": " + std::strerror(err);
  return std::nullopt;
}

std::optional<std::string> launchDesktopEntry(const DesktopEntry& entry) {
  std::string error;
  auto args = execArguments(entry, &error);
  if (!args) return error;
  return launchDetached(*args, entry.path);
}

}  // namespace kestrune::platform
