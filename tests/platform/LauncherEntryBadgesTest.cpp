/*
 * Sends launcher badge signals over a private bus and checks the counts that are kept from them.
 * Each sender has a connection of its own and so looks like a separate program, whose quitting the
 * watcher can notice. A count disappears with its sender's connection, while the list of recent
 * senders outlives it. Reading ids and running without a bus are checked without a daemon.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include "platform/linux/LauncherEntryBadges.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/SourcesTestSupport.h"

using namespace kestrune::platform;
using kestrune::sourcestest::ChildProcess;
using kestrune::sourcestest::PrivateBusDaemon;
using kestrune::sourcestest::pumpUntil;

namespace {

using kestrune::test::app;

using Counts = std::map<std::string, std::int64_t>;

// The signal is broadcast and send does not wait for any receiver, so callers run the event loop
// until its effect shows.
void sendUpdate(QDBusConnection& bus, const QString& uri, const QVariantMap& properties) {
  auto msg = QDBusMessage::createSignal("/com/example/badge", "com.canonical.Unity.LauncherEntry", "Update");
  msg << uri << properties;
  bus.send(msg);
}

}  // namespace

TEST(LauncherEntryBadges, ReadsDesktopIds) {
  struct Case {
    const char* uri;
    const char* id;
  };
  // The ".desktop" ending is optional. An empty name, a slash in the name or another scheme gives
  // an empty id.
  for (const auto& c : std::vector<Case>{{"application://org.gnome.Geary.desktop", "org.gnome.Geary"},
                                         {"application://thunderbird.desktop", "thunderbird"},
                                         {"application://telegram", "telegram"},
                                         {"application://.desktop", ""},
                                         {"application://a/b.desktop", ""},
                                         {"file:///x.desktop", ""},
                                         {"", ""}})
    EXPECT_EQ(LauncherEntryBadges::desktopId(c.uri), c.id) << c.uri;
  // Any program may send these and each id is kept: none longer than a file name can be.
  const std::string longest(255 - 8, 'a');
  // 247 letters and the 8 of ".desktop" make 255 bytes, the longest usual file name. One more
  // letter is refused below even without the ending, as the file's name would need 256.
  EXPECT_EQ(LauncherEntryBadges::desktopId(QString::fromStdString("application://" + longest + ".desktop")), longest);
  EXPECT_EQ(LauncherEntryBadges::desktopId(QString::fromStdString("application://" + longest + "a")), "");
  EXPECT_EQ(LauncherEntryBadges::desktopId(QString::fromStdString("application://" + std::string(2'000'000, 'a'))), "");
}

TEST(LauncherEntryBadges, KeepsTheLastVisibleCountUntilItsApplicationQuits) {
  app();
  PrivateBusDaemon daemon;
  if (daemon.address.empty()) GTEST_SKIP() << "dbus-daemon is not available";
  const auto address = QString::fromStdString(daemon.address);
  {
    auto watcherBus = QDBusConnection::connectToBus(address, "kestrune-badges-watcher");
    LauncherEntryBadges badges(watcherBus);
    ASSERT_TRUE(badges.watching());
    // Keeps the full counts at every change, so a state that lasted only a moment can still be
    // found afterwards.
    std::vector<Counts> seen;
    const auto changedFollowed = badges.changed.subscribe([&] { seen.push_back(badges.counts()); });

    // An application that stays: partial updates merge, an invisible count is not shown.
    auto mailBus = QDBusConnection::connectToBus(address, "kestrune-badges-mail");
    sendUpdate(mailBus, "application://org.example.Mail.desktop", {{"count", qint64(3)}, {"count-visible", true}});
    ASSERT_TRUE(pumpUntil([&] { return badges.counts() == Counts{{"org.example.Mail", 3}}; }));
    // Sends no visibility, so the earlier "visible" must still hold for the new count to show.
    sendUpdate(mailBus, "application://org.example.Mail.desktop", {{"count", qint64(5)}});
    ASSERT_TRUE(pumpUntil([&] { return badges.counts() == Counts{{"org.example.Mail", 5}}; }));
    sendUpdate(mailBus, "application://org.example.Mail.desktop", {{"count-visible", false}});
    ASSERT_TRUE(pumpUntil([&] { return badges.counts().empty(); }));
    // Hiding the count does not take the sender off the recent list.
    EXPECT_EQ(badges.recentSenders(), std::vector<std::string>{"org.example.Mail"});
    // Sends no number: the 5 has to be remembered while it was hidden.
    sendUpdate(mailBus, "application://org.example.Mail.desktop", {{"count-visible", true}});
    ASSERT_TRUE(pumpUntil([&] { return badges.counts() == Counts{{"org.example.Mail", 5}}; }));

    // A one-shot sender (gdbus emit quits at once): its count shows, then goes with it.
    ChildProcess oneShot(
        {"gdbus", "emit", "--session", "--object-path", "/x", "--signal", "com.canonical.Unity.LauncherEntry.Update",
         "'application://org.gnome.Geary.desktop'", "{'count': <int64 7>, 'count-visible': <true>}"},
        false, {{"DBUS_SESSION_BUS_ADDRESS", daemon.address}});
    ASSERT_EQ(oneShot.wait(), 0);
    // The sender has already quit, so its count may be gone before it can be looked at directly.
    // The recorded history is searched instead.
    ASSERT_TRUE(pumpUntil([&] {
      return std::find(seen.begin(), seen.end(), Counts{{"org.example.Mail", 5}, {"org.gnome.Geary", 7}}) != seen.end();
    }));
    ASSERT_TRUE(pumpUntil([&] { return badges.counts() == Counts{{"org.example.Mail", 5}}; }));
    // The latest sender first, also after it quit: a press still opens it.
    EXPECT_EQ(badges.recentSenders(), (std::vector<std::string>{"org.gnome.Geary", "org.example.Mail"}));

    // The mail application quits: its count goes, and so does the last listener call.
    const auto calls = seen.size();
    mailBus = QDBusConnection(QString());  // the last reference, so that disconnecting closes it
    // Closing the connection makes the bus announce that the sender's name is gone, which is what
    // a quitting program looks like to the watcher.
    QDBusConnection::disconnectFromBus("kestrune-badges-mail");
    ASSERT_TRUE(pumpUntil([&] { return badges.counts().empty(); }));
    // Exactly one more call: removing the count is reported once, with the empty map.
    EXPECT_EQ(seen.size(), calls + 1);
    EXPECT_TRUE(seen.back().empty());
    EXPECT_EQ(badges.recentSenders(), (std::vector<std::string>{"org.gnome.Geary", "org.example.Mail"}));

    // Any program may send these: only the latest few senders are kept.
    auto spamBus = QDBusConnection::connectToBus(address, "kestrune-badges-spam");
    // The loop includes its upper bound, so it sends one id more than the list keeps. None of them
    // has a visible count, yet each counts as a recent sender.
    for (std::size_t i = 0; i <= LauncherEntryBadges::kRecentSenders; ++i)
      sendUpdate(spamBus, QString("application://org.example.App%1.desktop").arg(i), {{"count", qint64(1)}});
    const std::string last = "org.example.App" + std::to_string(LauncherEntryBadges::kRecentSenders);
    // Signals from one connection arrive in order, so once the last id is in front the earlier
    // ones have been handled and the size can be checked.
    ASSERT_TRUE(pumpUntil([&] {
      auto recent = badges.recentSenders();
      return !recent.empty() && recent.front() == last;
    }));
    EXPECT_EQ(badges.recentSenders().size(), LauncherEntryBadges::kRecentSenders);
    spamBus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus("kestrune-badges-spam");
  }
  // Comes after the block so that the badges and the local connection object, which also refer to
  // this connection, are gone first.
  QDBusConnection::disconnectFromBus("kestrune-badges-watcher");
}

TEST(LauncherEntryBadges, WithoutABusHearsNothing) {
  app();
  // Asking Qt for a connection name that was never opened gives a disconnected object, so there is
  // nothing to subscribe to.
  LauncherEntryBadges none(QDBusConnection("kestrune-no-such-connection"));
  EXPECT_FALSE(none.watching());
  EXPECT_TRUE(none.counts().empty());
}
