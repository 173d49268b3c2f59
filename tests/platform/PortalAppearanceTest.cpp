/*
 * Checks PortalAppearance against a private D-Bus daemon, so the desktop's own session bus is not
 * involved. One test lets a mocked settings portal answer and send signals, and follows isDark()
 * and the count of changed notifications. The other runs on a bus without a portal, switches
 * GNOME's color-scheme setting and looks for the result in the key file. Both skip when the
 * daemon, the mock or the GNOME schemas are not there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QCoreApplication>

#include "platform/linux/GnomeColorScheme.h"
#include "platform/linux/PortalAppearance.h"
#include "tests/TestSupport.h"
#include "tests/platform/DBusMock.h"
#include "tests/platform/QtApp.h"

using namespace kestrune::platform;
using kestrune::test::DBusDaemon;
using kestrune::test::DBusMock;
using kestrune::test::eventually;

namespace {

using kestrune::test::app;

// A file that cannot be opened gives an empty string, so the searches below fail with an empty
// text as their message.
std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// GSettings written to a key file in a private config folder. Set before GIO reads its
// settings backend, once per test process.
void useKeyfileSettings(const kestrune::testing::TempFolder& home) {
  ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  ::setenv("HOME", home.path().c_str(), 1);
}

}  // namespace

TEST(PortalAppearance, ReadsThePortalsColorSchemeAndFollowsItsChanges) {
  app();
  DBusDaemon daemon;
  if (daemon.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  // The client under test and the test's own side get separate connections, so the portal's
  // answers and signals really cross the bus.
  auto program = QDBusConnection::connectToBus(QString::fromStdString(daemon.address), "program");
  auto test = QDBusConnection::connectToBus(QString::fromStdString(daemon.address), "test");
  DBusMock portal(
      daemon.address, test, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      {"org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings"});
  if (!portal.ready()) GTEST_SKIP() << "python3-dbusmock is not available";
  const QString iface = "org.freedesktop.portal.Settings";
  // The real portal wraps the value twice: <<uint32 1>>.
  auto answer = [&](int scheme) {
    // Any other group or key is answered with 0, which reads as light, so a wrongly worded
    // question cannot make the first check pass.
    portal.addMethod(iface, "Read", "ss", "v",
                     QString("ret = dbus.UInt32(%1, variant_level=2) if args == ['org.freedesktop.appearance', "
                             "'color-scheme'] else dbus.UInt32(0, variant_level=2)")
                         .arg(scheme));
  };
  // The answer has to be in place before the appearance exists, because it asks only once.
  answer(1);
  // A schema that does not exist rules out GNOME's setting: the value can only come from the
  // portal, and switching has to be refused.
  PortalAppearance appearance(program, GnomeColorScheme("org.example.NoSuchSchema"));
  int changes = 0;
  const auto changedFollowed = appearance.changed.subscribe([&] { ++changes; });
  // Qt hands over D-Bus replies and signals through the event loop, so waiting without this would
  // never see them.
  auto pump = [] { app().processEvents(QEventLoop::AllEvents, 10); };
  // The portal is asked once, without waiting: its answer arrives as a change.
  EXPECT_TRUE(eventually([&] { return appearance.isDark() == true; }, std::chrono::milliseconds(5000), pump));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(appearance.canSwitch());
  EXPECT_FALSE(appearance.setDark(true));

  // From then on the signal tells: reading asks nothing.
  answer(2);
  // The mock would now say light, yet the value stays dark until a signal comes.
  EXPECT_EQ(appearance.isDark(), true);
  auto emitChange = [&](const QString& group, const QString& key, uint scheme) {
    // The signature's v calls for a variant, so the number is wrapped in a QDBusVariant and not
    // sent as a bare uint.
    auto reply = portal.mock("EmitSignal", {iface, "SettingChanged", "ssv",
                                            QVariantList{group, key, QVariant::fromValue(QDBusVariant(scheme))}});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  };
  emitChange("org.gnome.desktop.interface", "gtk-theme", 1);
  emitChange("org.freedesktop.appearance", "color-scheme", 2);
  EXPECT_TRUE(eventually([&] { return changes == 2; }, std::chrono::milliseconds(5000), pump));
  EXPECT_EQ(appearance.isDark(), false);
  // Both 2 and 0 read as light, so going back to dark in between makes the 0 below a visible flip.
  emitChange("org.freedesktop.appearance", "color-scheme", 1);
  EXPECT_TRUE(eventually([&] { return changes == 3; }, std::chrono::milliseconds(5000), pump));
  EXPECT_EQ(appearance.isDark(), true);
  emitChange("org.freedesktop.appearance", "color-scheme", 0);  // no preference: the desktop's default, light
  EXPECT_TRUE(eventually([&] { return changes == 4; }, std::chrono::milliseconds(5000), pump));
  EXPECT_EQ(appearance.isDark(), false);
  // An extra notification still on its way gets a moment to arrive before the final count.
  app().processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(changes, 4);  // the other setting's change was not one
}

TEST(PortalAppearance, SwitchesGnomesSettingAndReadsItBack) {
  app();
  kestrune::testing::TempFolder home;
  useKeyfileSettings(home);
  DBusDaemon daemon;  // a session bus without a portal
  if (daemon.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  auto program = QDBusConnection::connectToBus(QString::fromStdString(daemon.address), "program");
  // Serves only to find out whether the schema is installed; the appearance below is built without
  // it.
  GnomeColorScheme gnome;
  if (!gnome.available()) GTEST_SKIP() << "gsettings-desktop-schemas is not installed";

  PortalAppearance appearance(program);
  EXPECT_TRUE(appearance.canSwitch());
  EXPECT_EQ(appearance.isDark(), false);
  ASSERT_TRUE(appearance.setDark(true));
  auto keyfile = home.path() / "config/glib-2.0/settings/keyfile";
  // The file is read right after setDark() with no events pumped, so the write must have reached
  // it by the time the call returns. The inner quotes belong to the stored text.
  EXPECT_NE(read(keyfile).find("color-scheme='prefer-dark'"), std::string::npos) << read(keyfile);
  EXPECT_EQ(appearance.isDark(), true);
  ASSERT_TRUE(appearance.setDark(false));
  // Light is stored as 'default', not as a preference of its own.
  EXPECT_NE(read(keyfile).find("color-scheme='default'"), std::string::npos) << read(keyfile);
  EXPECT_EQ(appearance.isDark(), false);
}
