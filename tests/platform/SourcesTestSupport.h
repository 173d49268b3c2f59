#pragma once
// Helpers of the data-source backend tests: child processes stopped by pid, a private
// message bus whose activated services are stopped by pid too, and bounded waits that
// keep the Qt (and so the GLib) event loop turning.
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include "tests/TestSupport.h"

namespace kestrune::sourcestest {

// Runs the event loop until `done` is true or `ms` pass; returns `done()`.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 10000) {
  ms = kestrune::testing::scaledMs(ms);
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    else
      QThread::msleep(20);
  }
  return done();
}

// One child process. Its first line on standard output can be read (when `readLine`);
// standard error goes to the test's. Stopped with SIGTERM and reaped when the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, bool readLine = false,
               const std::map<std::string, std::string>& env = {}) {
    int fds[2] = {-1, -1};
    if (readLine && ::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (readLine) ::dup2(fds[1], STDOUT_FILENO);
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    if (readLine) {
      ::close(fds[1]);
      out_ = fds[0];
    }
  }
  ~ChildProcess() {
    stop();
    if (out_ >= 0) ::close(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line of its output, waiting at most `ms`; empty when none came.
  std::string line(int ms = 15000) {
    std::string text;
    pollfd p{out_, POLLIN, 0};
    char c;
    while (out_ >= 0 && ::poll(&p, 1, ms) > 0 && ::read(out_, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  // Waits at most `ms` for it to end by itself; its exit status, or -1.
  int wait(int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (pid_ > 0 && t.elapsed() < ms) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      pumpUntil([] { return false; }, 20);
    }
    return -1;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// A private message bus (session configuration), used as a session or as a system bus.
// Services it starts on demand are stopped by their pids before the bus goes.
class PrivateBusDaemon {
 public:
  PrivateBusDaemon() : daemon_({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, true) {
    if (daemon_.started()) address = daemon_.line();
  }
  ~PrivateBusDaemon() { stopPeers(); }

  // Stops every other process connected to the bus, by pid.
  void stopPeers() {
    if (address.empty()) return;
    const QString name = "kestrune-sources-test-reaper";
    {
      auto bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
      if (bus.isConnected()) {
        const auto self = static_cast<uint>(::getpid());
        for (const auto& service : bus.interface()->registeredServiceNames().value()) {
          if (!service.startsWith(':')) continue;
          const uint pid = bus.interface()->servicePid(service).value();
          if (pid > 1 && pid != self && static_cast<pid_t>(pid) != daemon_.pid()) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
          }
        }
      }
    }
    QDBusConnection::disconnectFromBus(name);
  }

  std::string address;

 private:
  ChildProcess daemon_;
};

}  // namespace kestrune::sourcestest
