/*
 * Checks that a wake watcher reports waking once and keeps quiet about going to sleep. The test
 * forks its own dbus-daemon, claims logind's bus name on one connection, gives a second one to the
 * watcher and sends the sleep signals by hand. The handler is attached before a signal goes out,
 * and the event loop must run for it to arrive.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/LogindWakeWatch.h"
#include "tests/TestSupport.h"
#include "tests/platform/QtApp.h"

using namespace kestrune::platform;

namespace {

// A private message bus for one test, stopped when the object goes.
struct PrivateBus {
  pid_t pid = -1;
  std::string address;
  PrivateBus() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::string fd = "--print-address=" + std::to_string(fds[1]);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", fd.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // A daemon that stays silent for 10 seconds ends the loop. So does a failed exec: the parent
    // has closed its own write end, and the read then meets the end of the pipe.
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (pid > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(fds[0]);
  }
  ~PrivateBus() {
    // The check matters: kill with a pid of -1 would signal every process it is allowed to.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status;
      ::waitpid(pid, &status, 0);
    }
  }
};

using kestrune::test::app;

}  // namespace

TEST(LogindWakeWatch, ReportsWakeButNotSleep) {
  app();
  PrivateBus bus;
  if (bus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  {
    auto watcherBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "kestrune-wake-watch");
    auto logindBus = QDBusConnection::connectToBus(QString::fromStdString(bus.address), "kestrune-fake-logind");
    ASSERT_TRUE(logindBus.registerService("org.freedesktop.login1"));
    int wakes = 0;
    LogindWakeWatch watch(watcherBus);
    const auto wokeFollowed = watch.woke.subscribe([&] { ++wakes; });
    ASSERT_TRUE(watch.watching());

    auto emitSleep = [&](bool sleeping) {
      auto msg =
          QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
      msg << sleeping;
      logindBus.send(msg);
    };
    // D-Bus keeps the order of one sender's messages, so by the first reported wake the sleep
    // signal has already been handled; a count of 1 shows it was not reported.
    emitSleep(true);
    emitSleep(false);
    QElapsedTimer t;
    t.start();
    while (wakes == 0 && t.elapsed() < kestrune::testing::scaledMs(10000))
      app().processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(wakes, 1);
  }
  QDBusConnection::disconnectFromBus("kestrune-wake-watch");
  QDBusConnection::disconnectFromBus("kestrune-fake-logind");

  // No bus: nothing to watch, and nothing breaks.
  LogindWakeWatch none(QDBusConnection("kestrune-no-such-connection"));
  EXPECT_FALSE(none.watching());
}
