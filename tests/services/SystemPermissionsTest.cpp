#include <gtest/gtest.h>

#include "model/Deck.h"
#include "services/SystemPermissions.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"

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

struct Fixture {
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  SystemPermissions permissions{settings, desktop.trust, desktop.calendar, desktop.location,
                                [this](const std::string& player) { return desktop.players.isInstalled(player); }};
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
