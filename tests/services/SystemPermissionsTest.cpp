#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <condition_variable>
#include <mutex>

#include "model/Deck.h"
#include "services/SystemPermissions.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"

using namespace kestrune;
using namespace kestrune::services;
using State = Permissions::State;

namespace {

Layout deckOf(const std::vector<std::string>& types) {
  Page page;
  page.name = "P";
  int x = 0;
  for (const auto& type : types) {
    Module m;
    m.id = type + std::to_string(x);
    m.type = type;
    m.x = x++;
    m.y = 0;
    m.w = 1;
    m.h = 1;
    page.modules.push_back(m);
  }
  Layout deck;
  deck.pages.push_back(page);
  return deck;
}

using kestrune::testing::spinUntil;

// An accessibility bus that holds each answer until the test lets it through, as a bus
// that answers slowly does.
class SlowTrust : public platform::AccessibilityTrust {
 public:
  bool isTrusted() const override {
    std::unique_lock lock(mutex_);
    ++started_;
    changed_.notify_all();
    changed_.wait_for(lock, kestrune::testing::scaled(std::chrono::seconds(10)),
                      [&] { return open_ || released_ > 0; });
    if (released_ > 0) --released_;
    ++answered_;
    changed_.notify_all();
    return trusted_;
  }
  void set(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
  }
  // Lets one held read answer.
  void release() {
    std::lock_guard lock(mutex_);
    ++released_;
    changed_.notify_all();
  }
  // Holds no read from now on.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool waitStarted(int count) {
    return waitFor([&] { return started_ >= count; });
  }
  bool waitAnswered(int count) {
    return waitFor([&] { return answered_ >= count; });
  }

 private:
  bool waitFor(const std::function<bool()>& done) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kestrune::testing::scaled(std::chrono::seconds(10)), done);
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int started_ = 0, answered_ = 0, released_ = 0;
  bool open_ = false;
  bool trusted_ = false;
};

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "test_services";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return *QCoreApplication::instance();
}

struct Fixture {
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  SystemPermissions permissions{settings,
                                desktop.trust,
                                desktop.calendar,
                                desktop.location,
                                [this](const std::string& player) { return desktop.players.isInstalled(player); },
                                SystemPermissions::Reads::inPlace};
};

}  // namespace

TEST(SystemPermissions, RowsFollowTheDeckAndTheInstalledPlayers) {
  Fixture f;
  auto deck = deckOf({"mail", "calendar", "todo", "weather", "nowplaying"});
  EXPECT_EQ(f.permissions.needed(deck),
            (std::vector<std::string>{"accessibility", "calendar", "reminders", "location"}));
  f.desktop.players.setInstalled({"Spotify"});
  EXPECT_EQ(f.permissions.needed(deck),
            (std::vector<std::string>{"accessibility", "calendar", "reminders", "location", "spotify"}));
  EXPECT_TRUE(f.permissions.needed(deckOf({"clock"})).empty());
}

TEST(SystemPermissions, StatesComeFromTheDesktopAndTheStoredAnswers) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> set;
    const char* row;
    State expected;
  };
  const Case cases[] = {
      {"untrusted, never asked", [](Fixture&) {}, "accessibility", State::notAsked},
      {"untrusted after asking", [](Fixture& f) { f.settings.set(Permissions::askedAccessibilityKey, true); },
       "accessibility", State::denied},
      {"trusted", [](Fixture& f) { f.desktop.trust.trusted = true; }, "accessibility", State::granted},
      {"no calendar store", [](Fixture&) {}, "calendar", State::denied},
      {"calendar store", [](Fixture& f) { f.desktop.calendar.setAccess(platform::CalendarAccess::granted); },
       "reminders", State::granted},
      {"location not asked", [](Fixture&) {}, "location", State::notAsked},
      {"location refused", [](Fixture& f) { f.desktop.location.accessState = platform::LocationAccess::denied; },
       "location", State::denied},
      // The desktop answers only when asked: until then its last answer stands.
      {"location allowed at an earlier start",
       [](Fixture& f) { f.settings.set(Permissions::locationAllowedKey, true); }, "location", State::granted},
      {"location refused at an earlier start",
       [](Fixture& f) { f.settings.set(Permissions::locationAllowedKey, false); }, "location", State::denied},
      {"location refused now, allowed before",
       [](Fixture& f) {
         f.settings.set(Permissions::locationAllowedKey, true);
         f.desktop.location.accessState = platform::LocationAccess::denied;
       },
       "location", State::denied},
      {"player never answered", [](Fixture&) {}, "music", State::notAsked},
      {"player allowed", [](Fixture& f) { f.settings.set("automation.spotify", true); }, "spotify", State::granted},
      {"player refused", [](Fixture& f) { f.settings.set("automation.music", false); }, "music", State::denied},
      // Nothing guards an installed player, whatever was stored before.
      {"installed player", [](Fixture& f) { f.desktop.players.setInstalled({"Music"}); }, "music", State::granted},
      {"installed player once refused",
       [](Fixture& f) {
         f.desktop.players.setInstalled({"Spotify"});
         f.settings.set("automation.spotify", false);
       },
       "spotify", State::granted},
      {"no such row", [](Fixture& f) { f.desktop.trust.trusted = true; }, "Accessibility", State::notAsked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    c.set(f);
    EXPECT_EQ(f.permissions.state(c.row), c.expected);
  }
}

TEST(SystemPermissions, WireRowsSkipUnknownNames) {
  Fixture f;
  f.desktop.location.accessState = platform::LocationAccess::granted;
  EXPECT_EQ(f.permissions.permRows({"location", "bogus", "calendar"}),
            (std::vector<PermRow>{{"location", "Location", true}, {"calendar", "Calendar", false}}));
  f.desktop.players.setInstalled({"Spotify"});
  EXPECT_EQ(f.permissions.permRows({"music", "spotify"}),
            (std::vector<PermRow>{{"music", "Music", false}, {"spotify", "Spotify", true}}));
}

// The accessibility bus and the calendar service are read on the permissions' own worker:
// while a read waits for a slow bus, every question on the main thread answers at once
// with the last answer known, and the new answer takes effect when it lands.
TEST(SystemPermissions, SlowDesktopReadsNeverHoldTheMainThread) {
  application();
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  desktop.calendar.setAccess(platform::CalendarAccess::granted);
  SlowTrust trust;
  trust.set(true);
  SystemPermissions permissions(settings, trust, desktop.calendar, desktop.location, nullptr);
  int changes = 0;
  const auto changesFollowed = permissions.changed.subscribe([&] { ++changes; });
  // The first question starts the first read, which the bus holds.
  EXPECT_EQ(permissions.state("accessibility"), State::notAsked);
  ASSERT_TRUE(trust.waitStarted(1));
  // Nothing known yet: the rows answer as never asked, at once, however often asked.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(permissions.state("accessibility"), State::notAsked);
    EXPECT_EQ(permissions.state("calendar"), State::notAsked);
  }
  EXPECT_EQ(changes, 0);
  trust.release();
  ASSERT_TRUE(spinUntil([&] { return changes == 1; }));
  EXPECT_EQ(permissions.state("accessibility"), State::granted);
  EXPECT_EQ(permissions.permRows({"calendar", "reminders"}),
            (std::vector<PermRow>{{"calendar", "Calendar", true}, {"reminders", "Reminders", true}}));

  // The trust goes: the last answer stands while the read that the questions above asked
  // for is held, and the new answer follows once the bus answers.
  trust.set(false);
  ASSERT_TRUE(trust.waitStarted(2));
  EXPECT_EQ(permissions.state("accessibility"), State::granted);
  trust.open();
  ASSERT_TRUE(spinUntil([&] { return permissions.state("accessibility") == State::notAsked; }));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(permissions.state("calendar"), State::granted);
}

// The object goes while its worker's answer waits on the main thread's queue: the answer
// is dropped, never delivered to what is gone.
TEST(SystemPermissions, AnAnswerLandingAfterTheEndIsDropped) {
  application();
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  SlowTrust trust;
  int changes = 0;
  {
    SystemPermissions permissions(settings, trust, desktop.calendar, desktop.location, nullptr);
    const auto changesFollowed = permissions.changed.subscribe([&] { ++changes; });
    EXPECT_EQ(permissions.state("accessibility"), State::notAsked);
    ASSERT_TRUE(trust.waitStarted(1));
    trust.set(true);
    trust.open();
    ASSERT_TRUE(trust.waitAnswered(1));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(changes, 0);
}
