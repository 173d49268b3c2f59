#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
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
