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
#include "tests/platform/ChildProcess.h"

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

// One child process (on test::ChildProcess). Its lines on standard output can be read
// (when `readLine`); standard error goes to the test's. Stopped and reaped when the
// object goes.
class ChildProcess : public test::ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, bool readLine = false,
               const std::map<std::string, std::string>& env = {})
      : test::ChildProcess(argv, options(readLine, env)) {}

  // Waits at most `ms` for it to end by itself, keeping the event loop turning; its exit
  // status, or -1.
  int wait(int ms = 10000) {
    return test::ChildProcess::wait(std::chrono::milliseconds(ms), [] {
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    });
  }

 private:
  static test::ChildOptions options(bool readLine, const std::map<std::string, std::string>& env) {
    test::ChildOptions o;
    for (const auto& [name, value] : env) o.env.push_back(name + "=" + value);
    o.keepTestOutput = true;
    o.pipeOutput = readLine;
    return o;
  }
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
