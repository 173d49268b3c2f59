#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QElapsedTimer>

#include "TestPaths.h"
#include "platform/linux/GeoClueLocation.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/SourcesTestSupport.h"

using namespace kestrune::platform;
using kestrune::sourcestest::ChildProcess;
using kestrune::sourcestest::PrivateBusDaemon;
using kestrune::sourcestest::pumpUntil;

namespace {

using kestrune::test::app;

std::optional<Position> ask(GeoClueLocation& location, int waitMs, int* calls = nullptr) {
  std::optional<Position> position;
  bool answered = false;
  location.requestPosition([&](std::optional<Position> p) {
    position = p;
    answered = true;
    if (calls) ++*calls;
  });
  EXPECT_TRUE(pumpUntil([&] { return answered; }, waitMs));
  return position;
}

using Entries = QMap<QString, QStringList>;

// What the desktop portal's permission store says when an entry of its location table
// changes (the desktop's settings wrote it): every desktop id's entry.
void storeChanged(const Entries& entries) {
  auto message = QDBusMessage::createSignal("/org/freedesktop/impl/portal/PermissionStore",
                                            "org.freedesktop.impl.portal.PermissionStore", "Changed");
  message << QString("location") << QString("location") << false << QVariant::fromValue(QDBusVariant(0u))
          << QVariant::fromValue(entries);
  ASSERT_TRUE(QDBusConnection::sessionBus().send(message));
}

// What the desktop's agent answers GeoClue for this program from now on.
void agentRefuses(bool refuse) {
  auto call = QDBusMessage::createMethodCall("org.freedesktop.GeoClue2", "/org/freedesktop/GeoClue2/Client/1",
                                             "org.freedesktop.DBus.Properties", "Set");
  call << QString("org.freedesktop.GeoClue2.Client") << QString("Refuse")
       << QVariant::fromValue(QDBusVariant(QVariant(refuse)));
  const auto reply = QDBusConnection::systemBus().call(call, QDBus::Block, 10000);
  ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage) << reply.errorMessage().toStdString();
}

}  // namespace

// Both cases need Qt's system bus to be the private one, so each runs before any other
// use of the system bus in its process (ctest runs every test in a process of its own).
TEST(GeoClueLocation, GetsThePositionFromGeoClue) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  PrivateBusDaemon systemBus;
  if (systemBus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address.c_str(), 1);
  app();
  ChildProcess geoclue({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                        KESTRUNE_SOURCE_DIR "/tests/platform/fake_geoclue.py", "-p",
                        R"({"lat": 48.1372, "lon": 11.5756})"});
  ASSERT_TRUE(pumpUntil(
      [] { return QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.GeoClue2").value(); },
      20000))
      << "the fake GeoClue did not start";

  GeoClueLocation location(20000);
  EXPECT_EQ(location.access(), LocationAccess::notAsked);
  // Two requests at once share one answer.
  std::vector<std::optional<Position>> answers;
  location.requestPosition([&](std::optional<Position> p) { answers.push_back(p); });
  location.requestPosition([&](std::optional<Position> p) { answers.push_back(p); });
  ASSERT_TRUE(pumpUntil([&] { return answers.size() == 2; }, 25000));
  for (const auto& p : answers) {
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->latitude, 48.1372, 1e-9);
    EXPECT_NEAR(p->longitude, 11.5756, 1e-9);
  }
  EXPECT_EQ(location.access(), LocationAccess::granted);
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(answers.size(), 2u);
}

TEST(GeoClueLocation, WithoutGeoClueGivesNoPositionInTime) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  PrivateBusDaemon systemBus;
  if (systemBus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address.c_str(), 1);
  app();
  GeoClueLocation location(2000);
  int calls = 0;
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(ask(location, 15000, &calls));
  EXPECT_LT(t.elapsed(), 15000);
  EXPECT_EQ(location.access(), LocationAccess::denied);
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(calls, 1);
}

// Refused, then allowed in the desktop's settings while the program runs: the store's
// change has GeoClue asked again, and the allow is taken without a request of the
// program's own; a refusal there is taken at once. Other programs' entries change nothing.
TEST(GeoClueLocation, FollowsTheDesktopsSettings) {
  if (QCoreApplication::instance()) GTEST_SKIP() << "needs a process of its own (run through ctest)";
  PrivateBusDaemon systemBus, sessionBus;
  if (systemBus.address.empty() || sessionBus.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address.c_str(), 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address.c_str(), 1);
  app();
  qDBusRegisterMetaType<Entries>();
  ASSERT_TRUE(QDBusConnection::sessionBus().registerService("org.freedesktop.impl.portal.PermissionStore"));
  ChildProcess geoclue({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template",
                        KESTRUNE_SOURCE_DIR "/tests/platform/fake_geoclue.py", "-p",
                        R"({"lat": 48.1372, "lon": 11.5756, "refuse": true})"});
  ASSERT_TRUE(pumpUntil(
      [] { return QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.GeoClue2").value(); },
      20000))
      << "the fake GeoClue did not start";

  GeoClueLocation location(20000);
  int changes = 0;
  const auto followed = location.accessChanged.subscribe([&] { ++changes; });
  EXPECT_FALSE(ask(location, 25000));
  EXPECT_EQ(location.access(), LocationAccess::denied);
  EXPECT_EQ(changes, 0);  // answers to the program's own requests are not announced

  storeChanged({{"org.gnome.Maps", {"EXACT", "0"}}, {"kestrune", {"NONE", "0"}}});
  agentRefuses(false);
  storeChanged({{"org.gnome.Maps", {"EXACT", "0"}}, {"kestrune", {"EXACT", "0"}}});
  ASSERT_TRUE(pumpUntil([&] { return changes == 1; }, 25000));
  EXPECT_EQ(location.access(), LocationAccess::granted);
  const auto position = ask(location, 25000);
  ASSERT_TRUE(position);
  EXPECT_NEAR(position->latitude, 48.1372, 1e-9);

  storeChanged({{"org.gnome.Maps", {"NONE", "0"}}, {"kestrune", {"EXACT", "0"}}});
  agentRefuses(true);
  storeChanged({{"org.gnome.Maps", {"NONE", "0"}}, {"kestrune", {"NONE", "0"}}});
  ASSERT_TRUE(pumpUntil([&] { return changes == 2; }, 25000));
  EXPECT_EQ(location.access(), LocationAccess::denied);
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(changes, 2);
}
