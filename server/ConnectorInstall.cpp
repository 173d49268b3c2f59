#include "server/ConnectorInstall.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/TextRules.h"
#include "platform/ShippedData.h"

namespace kestrune {
namespace fs = std::filesystem;

namespace {

// Error output beyond this many bytes keeps only its end: only the tail is ever shown.
constexpr std::size_t maxErrorBytes = 64 * 1024;
constexpr auto stopGrace = std::chrono::seconds(2);

void appendBounded(std::string& bytes, const char* data, std::size_t n) {
  bytes.append(data, n);
  if (bytes.size() > 2 * maxErrorBytes) bytes.erase(0, bytes.size() - maxErrorBytes);
}

std::optional<fs::path> connectorIn(const std::optional<fs::path>& data) {
  std::error_code ec;
  if (!data) return std::nullopt;
  auto folder = *data / std::string(connectorFolderName);
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<fs::path> connectorResourceFolder(const fs::path& executable) {
  return connectorIn(platform::shippedDataFolder(executable));
}

std::optional<fs::path> connectorResourceFolder() { return connectorIn(platform::shippedDataFolder()); }

fs::path connectorTarget(const fs::path& deckFile) { return deckFile.parent_path() / std::string(connectorFolderName); }

std::optional<std::string> copyConnector(const std::optional<fs::path>& resource, const fs::path& deckFile) {
  std::error_code ec;
  if (!resource || !fs::is_directory(*resource, ec)) return std::string(connectorMissingMessage);
  auto folder = deckFile.parent_path();
  auto target = connectorTarget(deckFile);
  auto fail = [](const std::string& what, const fs::path& path, const std::error_code& e) {
    return "Couldn't " + what + " \"" + path.string() + "\": " + e.message();
  };
  fs::create_directories(folder, ec);
  if (ec) return fail("create the folder", folder, ec);
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
    fs::remove_all(target, ec);
    if (ec) return fail("remove the earlier copy", target, ec);
  }
  fs::copy(*resource, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(target, ignored);  // never leave half a plugin behind
    return fail("copy the connector to", target, ec);
  }
  return std::nullopt;
}

std::string shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string connectorCommandsText(const fs::path& target) {
  return "claude plugin marketplace add " + shellQuote(target.string()) +
         "\nclaude plugin install kestrune-connector@kestrune --scope user";
}

const std::string connectorInstallScript =
    "export PATH=\"$HOME/.local/bin:$HOME/.claude/local:/usr/local/bin:$PATH\"; "
    "claude plugin uninstall orbelin-connector@orbelin --scope user >/dev/null 2>&1; "
    "claude plugin marketplace remove orbelin >/dev/null 2>&1; "
    "claude plugin marketplace add \"$1\"; "
    "claude plugin install kestrune-connector@kestrune --scope user";

std::string lastCharacters(std::string_view text, std::size_t count) {
  std::string whole = prefixCharacters(text, SIZE_MAX);  // invalid bytes become U+FFFD
  std::size_t n = characterCount(whole);
  if (n <= count) return whole;
  return whole.substr(prefixCharacters(whole, n - count).size());
}

std::string connectorFailureInfo(const std::string& commands, const std::string& errorOutput) {
  return "Run these in Terminal instead:\n\n" + commands + "\n\n" + lastCharacters(errorOutput, 400);
}

ConnectorInstallOutcome runConnectorInstall(const fs::path& target, double timeLimitSeconds, const std::string& shell) {
  ConnectorInstallOutcome outcome;
  std::vector<std::string> args{shell, "-c", connectorInstallScript, "_", target.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int err[2], report[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return outcome;
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(err[0]);
    ::close(err[1]);
    return outcome;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
    }
    ::dup2(err[1], 2);
    ::execv(shell.c_str(), argv.data());
    int e = errno;
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(err[1]);
  ::close(report[1]);
  if (pid < 0) {
    ::close(err[0]);
    ::close(report[0]);
    return outcome;
  }
  ::setpgid(pid, pid);  // also from here, so the group exists before any stop

  // The report pipe closes on a successful exec and carries errno on a failed one.
  int execErrno = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &execErrno, sizeof execErrno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  bool started = got != static_cast<ssize_t>(sizeof execErrno);

  std::string bytes;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimitSeconds);
  bool exited = false, timedOut = false, pipeOpen = true;
  int status = 0;
  auto reapIfDone = [&] {
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
  };
  auto readAvailable = [&](int timeoutMs) {
    if (!pipeOpen) {
      ::poll(nullptr, 0, timeoutMs);
      return;
    }
    pollfd p{err[0], POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n > 0)
      appendBounded(bytes, buf, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      pipeOpen = false;
  };
  // Read until the shell has ended; something it left running in the background may keep
  // the pipe open, so the pipe's end is not waited for.
  while (!exited) {
    readAvailable(100);
    reapIfDone();
    if (!exited && std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      ::kill(-pid, SIGTERM);
      auto graceEnd = std::chrono::steady_clock::now() + stopGrace;
      while (!exited && std::chrono::steady_clock::now() < graceEnd) {
        readAvailable(50);
        reapIfDone();
      }
      if (!exited) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exited = true;
      }
      ::kill(-pid, SIGKILL);  // whatever the group still holds
    }
  }
  // What was written before the end is still in the pipe.
  if (pipeOpen) {
    ::fcntl(err[0], F_SETFL, ::fcntl(err[0], F_GETFL) | O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err[0], buf, sizeof buf)) > 0) appendBounded(bytes, buf, static_cast<std::size_t>(n));
  }
  ::close(err[0]);

  if (!started) return outcome;
  if (bytes.size() > maxErrorBytes) bytes.erase(0, bytes.size() - maxErrorBytes);
  outcome.errorOutput = prefixCharacters(bytes, SIZE_MAX);
  if (timedOut) {
    outcome.errorOutput +=
        "\nThe install was stopped after " + std::to_string(static_cast<long long>(timeLimitSeconds)) + " seconds.";
    return outcome;
  }
  outcome.done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace kestrune
