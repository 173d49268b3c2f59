/*
 * Checks which applications a launcher badge may stand for, and in what order they are offered.
 * The choice is made from plain values, namely the recent senders, the counts now showing and an
 * optional desktop default, so no fake desktop is needed. A second test covers the type under
 * which that default is looked up.
 */
#include "services/LauncherBadges.h"

#include <gtest/gtest.h>

namespace kestrune::services {
namespace {

using Ids = std::vector<std::string>;
using Counts = std::map<std::string, std::int64_t>;

TEST(BadgeApplications, TheOneTheCountCameFromThenTheDefault) {
  struct Case {
    const char* what;
    const char* kind;
    Ids recent;  // latest sender first
    // The size of a count does not rank: thunderbird with 1 stays ahead of org.gnome.Geary with 4
    // because it sent later. Having a count at all does, so with only Geary's 4 present, Geary
    // moves to the front.
    Counts counts;
    std::optional<std::string> fallback;
    Ids expected;
  } cases[] = {
      {"nothing sent, no default", "mail", {}, {}, std::nullopt, {}},
      {"nothing sent: the default", "mail", {}, {}, "org.gnome.Evolution", {"org.gnome.Evolution"}},
      {"the sender before the default",
       "mail",
       {"org.gnome.Geary"},
       {{"org.gnome.Geary", 3}},
       "thunderbird",
       {"org.gnome.Geary", "thunderbird"}},
      {"a sender whose count went (its application quit) still comes first",
       "mail",
       {"org.gnome.Geary"},
       {},
       "thunderbird",
       {"org.gnome.Geary", "thunderbird"}},
      {"the latest of two showing a count",
       "mail",
       {"thunderbird", "org.gnome.Geary"},
       {{"thunderbird", 1}, {"org.gnome.Geary", 4}},
       std::nullopt,
       {"thunderbird", "org.gnome.Geary"}},
      {"one showing a count before a later one that shows none",
       "mail",
       {"thunderbird", "org.gnome.Geary"},
       {{"org.gnome.Geary", 4}},
       std::nullopt,
       {"org.gnome.Geary", "thunderbird"}},
      {"senders of other kinds and unknown ones are left out",
       "mail",
       {"org.telegram.desktop", "org.example.Spam", "org.gnome.Evolution"},
       {{"org.telegram.desktop", 9}, {"org.example.Spam", 9}},
       std::nullopt,
       {"org.gnome.Evolution"}},
      {"the default is not repeated", "mail", {"thunderbird"}, {{"thunderbird", 2}}, "thunderbird", {"thunderbird"}},
      {"chat applications for messages", "messages", {"signal-desktop"}, {}, std::nullopt, {"signal-desktop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(badgeAppChoices(c.kind, c.recent, c.counts, c.fallback), c.expected);
  }
}

TEST(BadgeApplications, OnlyMailHasADesktopDefault) {
  // The desktop default for mail is whatever application opens mailto links. The other kinds have
  // no such type, so they give no fallback.
  EXPECT_EQ(badgeDefaultType("mail"), "x-scheme-handler/mailto");
  EXPECT_EQ(badgeDefaultType("messages"), std::nullopt);
  EXPECT_EQ(badgeDefaultType("reminders"), std::nullopt);
}

}  // namespace
}  // namespace kestrune::services
