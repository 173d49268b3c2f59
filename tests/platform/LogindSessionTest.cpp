/*
 * Drives LogindSession against mocked D-Bus services on private buses instead of the machine's
 * own. A test builds a Buses, skips when the daemon or python-dbusmock is not there, puts any mock
 * it needs on the system or session bus, and only then constructs the session on the two program
 * connections. The mocks are steered over separate test connections. Signals reach the session
 * while the Qt event loop runs, so waits on session events hand pump to eventually. Results are
 * read at both ends: the events the session publishes, and the calls or inhibitors the mock has on
 * record.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QCoreApplication>
#include <QDBusObjectPath>

#include "platform/linux/LogindSession.h"
#include "tests/platform/DBusMock.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/XvfbServer.h"

using namespace kestrune::platform;
using kestrune::test::DBusDaemon;
using kestrune::test::DBusMock;
using kestrune::test::eventually;

namespace {

using kestrune::test::app;

// Runs the Qt event loop for at most about 10 ms, so that D-Bus signals already received are
// delivered between two checks of a condition.
void pump() { app().processEvents(QEventLoop::AllEvents, 10); }

// A private system bus and session bus, each with a connection for the program and one
// for the test's own calls.
struct Buses {
  // Declared before the connections, so the daemons are destroyed after the connection handles
  // that point at them.
  DBusDaemon systemDaemon, sessionDaemon;
  std::optional<QDBusConnection> system, session, systemForTest, sessionForTest;
  Buses() {
    // An empty address leaves all four connections unset; ready() then answers false and the test
    // skips.
    if (systemDaemon.address.empty() || sessionDaemon.address.empty()) return;
    // Different names give the program and the test separate connections to the same daemon, since
    // Qt tells connections apart by name.
    system = QDBusConnection::connectToBus(QString::fromStdString(systemDaemon.address), "program-system");
    session = QDBusConnection::connectToBus(QString::fromStdString(sessionDaemon.address), "program-session");
    systemForTest = QDBusConnection::connectToBus(QString::fromStdString(systemDaemon.address), "test-system");
    sessionForTest = QDBusConnection::connectToBus(QString::fromStdString(sessionDaemon.address), "test-session");
  }
  // The optionals are tested before they are dereferenced, because the constructor may have
  // returned without setting them.
  bool ready() const { return system && system->isConnected() && session && session->isConnected(); }
};

// Counts the idle inhibitors in block mode that logind lists under the program's name. A reply
// without arguments gives -1, so a failed call cannot pass for a count of zero.
int inhibitorCount(DBusMock& logind) {
  auto reply = logind.call("org.freedesktop.login1.Manager", "ListInhibitors");
  if (reply.arguments().isEmpty()) return -1;
  // An array of structures has no ready-made Qt type, so it arrives as a QDBusArgument and is
  // walked by hand.
  const auto arg = reply.arguments().first().value<QDBusArgument>();
  int count = 0;
  arg.beginArray();
  while (!arg.atEnd()) {
    QString what, who, why, mode;
    uint uid, pid;
    arg.beginStructure();
    // An entry has the signature (ssssuu). The six fields must be read in this order, although
    // just three of them are compared, or the reader is out of step for the next entry.
    arg >> what >> who >> why >> mode >> uid >> pid;
    arg.endStructure();
    if (what == "idle" && who == "Kestrune" && mode == "block") ++count;
  }
  arg.endArray();
  return count;
}

}  // namespace

// Takes one session through locking, sleeping, suspending and keep-awake. No screen saver service
// is on the session bus, which leads the last part to logind.
TEST(LogindSession, FollowsLockSleepAndWakeAndSuspends) {
  app();
  Buses buses;
  if (!buses.ready()) GTEST_SKIP() << "dbus-daemon is not available";
  DBusMock logind(buses.systemDaemon.address, *buses.systemForTest, "org.freedesktop.login1", "/org/freedesktop/login1",
                  {"--template", "logind"}, true);
  if (!logind.ready()) GTEST_SKIP() << "python3-dbusmock is not available";
  // The session path expected below ends in this id, which also goes into XDG_SESSION_ID before
  // the session object is made.
  logind.mock("AddSession", {"c1", "seat0", 0u, "root", true});
  ::setenv("XDG_SESSION_ID", "c1", 1);

  LogindSession session(*buses.system, *buses.session);
  EXPECT_EQ(session.sessionPath(), "/org/freedesktop/login1/session/c1");
  EXPECT_FALSE(session.isLocked());
  // Kept as a list and not a counter, so that a repeated, missing or swapped event shows in the
  // final comparison.
  std::vector<bool> lockEvents;
  int sleeps = 0, wakes = 0;
  const auto lockChangedFollowed = session.lockChanged.subscribe([&](bool locked) { lockEvents.push_back(locked); });
  const auto willSleepFollowed = session.willSleep.subscribe([&] { ++sleeps; });
  const auto didWakeFollowed = session.didWake.subscribe([&] { ++wakes; });

  const QString sessionPath = "/org/freedesktop/login1/session/c1";
  const QString sessionIface = "org.freedesktop.login1.Session";
  // The state is changed by two routes, the LockedHint property and the Lock and Unlock signals:
  // hint true, Unlock, Lock, hint false. Each step flips it, which gives the events true, false,
  // true, false.
  logind.call(sessionIface, "SetLockedHint", {true}, sessionPath);
  // The wait asks for an exact count, so the next call may be made only after this event has
  // arrived; two arriving together would step past it.
  EXPECT_TRUE(eventually([&] { return lockEvents.size() == 1; }, std::chrono::milliseconds(5000), pump));
  EXPECT_TRUE(session.isLocked());
  logind.call(sessionIface, "Unlock", {}, sessionPath);
  EXPECT_TRUE(eventually([&] { return lockEvents.size() == 2; }, std::chrono::milliseconds(5000), pump));
  EXPECT_FALSE(session.isLocked());
  logind.call(sessionIface, "Lock", {}, sessionPath);
  EXPECT_TRUE(eventually([&] { return lockEvents.size() == 3; }, std::chrono::milliseconds(5000), pump));
  logind.call(sessionIface, "SetLockedHint", {false}, sessionPath);
  EXPECT_TRUE(eventually([&] { return lockEvents.size() == 4; }, std::chrono::milliseconds(5000), pump));
  EXPECT_EQ(lockEvents, (std::vector<bool>{true, false, true, false}));

  // logind uses one signal for both directions: PrepareForSleep carries true before sleeping and
  // false after waking.
  auto emitSleep = [&](bool sleeping) {
    logind.mock("EmitSignal", {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", QVariantList{sleeping}});
  };
  emitSleep(true);
  EXPECT_TRUE(eventually([&] { return sleeps == 1; }, std::chrono::milliseconds(5000), pump));
  emitSleep(false);
  EXPECT_TRUE(eventually([&] { return wakes == 1; }, std::chrono::milliseconds(5000), pump));
  // The signal that reported the wake must not have counted as a second sleep.
  EXPECT_EQ(sleeps, 1);

  // Zero beforehand, so the one call found afterwards comes from suspend().
  EXPECT_EQ(logind.calls("Suspend"), 0);
  EXPECT_TRUE(session.suspend());
  EXPECT_EQ(logind.calls("Suspend"), 1);

  // Without a screen saver on the session bus, keep-awake is logind's idle inhibitor,
  // held as long as its descriptor is open.
  auto id = session.inhibitIdle("Kestrune Keep Awake");
  ASSERT_TRUE(id);
  EXPECT_NE(*id, 0u);
  EXPECT_EQ(inhibitorCount(logind), 1);
  session.releaseInhibit(*id);
  // logind drops the inhibitor once it sees the descriptor closed, which happens in another
  // process and takes a moment, so the list is polled.
  EXPECT_TRUE(eventually([&] { return inhibitorCount(logind) == 0; }));
  session.releaseInhibit(*id);  // a second release changes nothing

  // Nothing to start a screen saver with.
  EXPECT_FALSE(session.startScreenSaver());
}

// A change that only says the lock hint is out of date: the hint is read again, its
// answer landing on the main thread when logind gives it.
TEST(LogindSession, ReadsAnInvalidatedLockHintAgain) {
  app();
  Buses buses;
  if (!buses.ready()) GTEST_SKIP() << "dbus-daemon is not available";
  DBusMock logind(buses.systemDaemon.address, *buses.systemForTest, "org.freedesktop.login1", "/org/freedesktop/login1",
                  {"--template", "logind"}, true);
  if (!logind.ready()) GTEST_SKIP() << "python3-dbusmock is not available";
  logind.mock("AddSession", {"c1", "seat0", 0u, "root", true});
  ::setenv("XDG_SESSION_ID", "c1", 1);
  LogindSession session(*buses.system, *buses.session);
  std::vector<bool> lockEvents;
  const auto followed = session.lockChanged.subscribe([&](bool locked) { lockEvents.push_back(locked); });

  const QString sessionPath = "/org/freedesktop/login1/session/c1";
  // The Lock signal locks; logind's hint still says unlocked.
  logind.call("org.freedesktop.login1.Session", "Lock", {}, sessionPath);
  // Waiting here puts the session in the locked state first, so that the unlocked answer of the
  // second reading shows as an event of its own.
  ASSERT_TRUE(eventually([&] { return lockEvents.size() == 1; }, std::chrono::milliseconds(5000), pump));
  // PropertiesChanged carries an interface, a map of new values and a list of names whose values
  // are out of date. The map is empty and LockedHint stands in the list, so the session has to
  // ask; logind answers false, and the events become true, false.
  logind.mock("EmitSignal",
              {"org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
               QVariantList{QStringLiteral("org.freedesktop.login1.Session"), QVariantMap{},
                            QStringList{QStringLiteral("LockedHint")}}},
              sessionPath);
  EXPECT_TRUE(eventually([&] { return lockEvents.size() == 2; }, std::chrono::milliseconds(5000), pump));
  EXPECT_EQ(lockEvents, (std::vector<bool>{true, false}));
  EXPECT_FALSE(session.isLocked());
}

// The session is destroyed without releaseInhibit. Its inner scope ends while the mock still runs,
// so logind can still be asked whether the inhibitor has gone.
TEST(LogindSession, AnInhibitorStillHeldEndsWithTheProgram) {
  app();
  Buses buses;
  if (!buses.ready()) GTEST_SKIP() << "dbus-daemon is not available";
  DBusMock logind(buses.systemDaemon.address, *buses.systemForTest, "org.freedesktop.login1", "/org/freedesktop/login1",
                  {"--template", "logind"}, true);
  if (!logind.ready()) GTEST_SKIP() << "python3-dbusmock is not available";
  {
    LogindSession session(*buses.system, *buses.session);
    EXPECT_TRUE(session.inhibitIdle("Kestrune Keep Awake"));
    EXPECT_EQ(inhibitorCount(logind), 1);
  }
  EXPECT_TRUE(eventually([&] { return inhibitorCount(logind) == 0; }));
}

TEST(LogindSession, PrefersTheScreenSaverOfTheDesktop) {
  app();
  Buses buses;
  if (!buses.ready()) GTEST_SKIP() << "dbus-daemon is not available";
  DBusMock saver(buses.sessionDaemon.address, *buses.sessionForTest, "org.freedesktop.ScreenSaver",
                 "/org/freedesktop/ScreenSaver",
                 {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"});
  if (!saver.ready()) GTEST_SKIP() << "python3-dbusmock is not available";
  const QString iface = "org.freedesktop.ScreenSaver";
  // The mock gives the same cookie, 4711, to both Inhibit calls, so the two ids can differ only if
  // the session makes up its own.
  saver.addMethod(iface, "Inhibit", "ss", "u", "ret = dbus.UInt32(4711)");
  saver.addMethod(iface, "UnInhibit", "u", "", "");
  saver.addMethod(iface, "SetActive", "b", "b", "ret = dbus.Boolean(True)");

  {
    LogindSession session(*buses.system, *buses.session);  // no logind on this system bus
    EXPECT_FALSE(session.isLocked());
    EXPECT_FALSE(session.suspend());
    auto first = session.inhibitIdle("Kestrune Keep Awake");
    auto second = session.inhibitIdle("Kestrune Keep Awake");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(saver.calls("Inhibit"), 2);
    session.releaseInhibit(*first);
    // UnInhibit has to carry the cookie the screen saver gave out, not the id the session gave its
    // caller.
    QString cookie;
    EXPECT_EQ(saver.calls("UnInhibit", &cookie), 1);
    EXPECT_EQ(cookie, "4711");

    EXPECT_TRUE(session.startScreenSaver());
    QString active;
    EXPECT_EQ(saver.calls("SetActive", &active), 1);
    EXPECT_EQ(active, "true");
  }
  // The one still held goes with the program.
  EXPECT_EQ(saver.calls("UnInhibit"), 2);
}

// GNOME's service is the only screen saver on this session bus. Asking it for GetActive afterwards
// shows that it was switched on, beyond startScreenSaver reporting success.
TEST(LogindSession, StartsGnomesScreenSaverWhereThereIsNoOther) {
  app();
  Buses buses;
  if (!buses.ready()) GTEST_SKIP() << "dbus-daemon is not available";
  DBusMock gnome(buses.sessionDaemon.address, *buses.sessionForTest, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver",
                 {"--template", "gnome_screensaver"});
  if (!gnome.ready()) GTEST_SKIP() << "python3-dbusmock is not available";
  LogindSession session(*buses.system, *buses.session);
  EXPECT_TRUE(session.startScreenSaver());
  auto reply = gnome.call("org.gnome.ScreenSaver", "GetActive");
  ASSERT_FALSE(reply.arguments().isEmpty());
  EXPECT_TRUE(reply.arguments().first().toBool());
}

// Covers two failures of displayOff: a display server without the needed extension, and a display
// name at which no server answers.
TEST(LogindSession, DisplayOffFailsWithoutDpms) {
  app();
  kestrune::test::XvfbServer xvfb;  // Xvfb has no DPMS extension
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Buses buses;
  if (!buses.ready()) GTEST_SKIP() << "dbus-daemon is not available";
  LogindSession session(*buses.system, *buses.session, xvfb.display);
  EXPECT_FALSE(session.displayOff());
  LogindSession noDisplay(*buses.system, *buses.session, ":65000");  // no server there
  EXPECT_FALSE(noDisplay.displayOff());
}
