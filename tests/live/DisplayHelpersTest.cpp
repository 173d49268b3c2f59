/*
 * Checks the display helpers without real displays: hold timing, comparing two display lists, user
 * messages, names, stored records and the move of an old setting. Most take the time and state as
 * arguments; the wake time alone is kept between calls.
 */
#include <gtest/gtest.h>

#include "live/DisplayHelpers.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune;

// A hold begun at 1000 has lasted 119 seconds at 1119 and fires at 1120. Firing clears the start,
// so the next hold counts from the beginning again.
TEST(DisplayHelpers, HoldFiresEvery120Seconds) {
  using H = Displays::Hold;
  EXPECT_EQ(Displays::advanceHold(true, false, std::nullopt, 1000), (H{1000, false}));
  EXPECT_EQ(Displays::advanceHold(true, false, 1000, 1119), (H{1000, false}));
  EXPECT_EQ(Displays::advanceHold(true, false, 1000, 1120), (H{std::nullopt, true}));
  EXPECT_EQ(Displays::advanceHold(false, false, 1000, 1500), H{});
  EXPECT_EQ(Displays::advanceHold(true, true, 1000, 1500), H{});
}

TEST(DisplayHelpers, ChangedIDsSettleAndOutcome) {
  double nan = std::nan("");
  std::vector<Displays::Entry> before{{1, 0, 1.0}, {2, 0, 1.0}, {3, 5, nan}, {4, 0, 0}};
  std::vector<Displays::Entry> after{{2, 1, 1.0}, {1, 0, 1.0}, {3, 5, nan}};
  // Display 2 is reported because its second field went from 0 to 1. Display 3 looks the same, but
  // NaN never equals itself, so it counts as changed. A display missing from the second list is
  // not reported, and a different order is no change.
  EXPECT_EQ(Displays::changedIDs(before, after), (std::vector<std::uint32_t>{2, 3}));

  // Up to 14 seconds after the given moment 40 tries are allowed; from 15 seconds, or with no
  // moment known, 10.
  EXPECT_EQ(Displays::settleTries(114, 100), 40);
  EXPECT_EQ(Displays::settleTries(115, 100), 10);
  EXPECT_EQ(Displays::settleTries(115, std::nullopt), 10);

  // A name in the first list decides the message, and the slow ones in the second are then not
  // mentioned.
  EXPECT_EQ(Displays::outcomeText({"LG"}, {"Dell"}, true), "LG didn't turn on.");
  EXPECT_EQ(Displays::outcomeText({}, {"Dell", "LG"}, false),
            "macOS is slow to turn Dell, LG off. It may still happen.");
  EXPECT_EQ(Displays::outcomeText({}, {}, true), std::nullopt);

  // Numbers follow the order of the keys, not of the input: "a" keeps the plain name although "b"
  // comes first.
  auto names = Displays::uniqueNames({{"b", "LG"}, {"a", "LG"}, {"c", "Dell"}, {"d", "LG"}});
  EXPECT_EQ(names, (std::map<std::string, std::string>{{"a", "LG"}, {"b", "LG 2"}, {"c", "Dell"}, {"d", "LG 3"}}));
}

TEST(DisplayHelpers, RecordCoding) {
  auto r = Displays::Record::fromJson(Json::parse(R"({"name":"LG","x":0,"y":0,"w":1920,"h":1080,"builtin":false})"));
  EXPECT_EQ(r.did, std::nullopt);
  EXPECT_EQ(r.toJson().contains("did"), false);
  r.did = 7;
  EXPECT_EQ(Displays::Record::fromJson(r.toJson()), r);
  // builtin is required, while did may be absent but must not be negative.
  EXPECT_THROW(Displays::Record::fromJson(Json::parse(R"({"name":"LG","x":0,"y":0,"w":1,"h":1})")), DecodeError);
  EXPECT_THROW(
      Displays::Record::fromJson(Json::parse(R"({"name":"LG","x":0,"y":0,"w":1,"h":1,"builtin":true,"did":-1})")),
      DecodeError);
}

TEST(DisplayHelpers, MigrateDefaultsOnce) {
  platform::MemorySettingsStore store;
  Displays::migrateDefaults(store);  // nothing stored: nothing happens
  EXPECT_FALSE(store.has(Displays::displaysOffKey));

  store.set(Displays::legacyDisplaysOffKey, "AAEC");
  Displays::migrateDefaults(store);
  EXPECT_EQ(store.text(Displays::displaysOffKey), "AAEC");
  EXPECT_FALSE(store.has(Displays::legacyDisplaysOffKey));

  store.set(Displays::legacyDisplaysOffKey, "other");  // both keys: the old one stays
  Displays::migrateDefaults(store);
  EXPECT_EQ(store.text(Displays::displaysOffKey), "AAEC");
  EXPECT_EQ(store.text(Displays::legacyDisplaysOffKey), "other");
}

TEST(DisplayHelpers, WokeAt) {
  Displays::setWokeAt(12.5);
  EXPECT_EQ(Displays::wokeAt(), 12.5);
  Displays::setWokeAt(std::nullopt);
  EXPECT_EQ(Displays::wokeAt(), std::nullopt);
}
