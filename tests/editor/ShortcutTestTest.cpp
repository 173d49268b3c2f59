// The shortcut test's countdown and outcomes against a key poster in memory; the clock
// is stepped by the test, one tick for each second.
#include <gtest/gtest.h>

#include "model/StarterDeck.h"
#include "tests/editor/InspectorHarness.h"

using namespace kestrune;
using kestrune::testing::InspectorHarness;

namespace {

const char* const shortcutNote = "Click the box and press the keys. Can't record one? Pick it from Common shortcuts.";

}  // namespace

TEST(ShortcutTest, CountsDownThreeSecondsThenPostsIntoTheAppInFront) {
  struct Case {
    const char* name;
    bool activeAtTheEnd;
    std::vector<std::string> posted;
    const char* noteAfter;
  };
  const Case cases[] = {
      {"another app in front", false, {"KeyPoster.postHotkey [21,1179648]"}, ""},
      {"Kestrune still in front", true, {}, "Kestrune was still in front, so nothing was sent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InspectorHarness h(starterDeck(), "capture");
    QAbstractButton* test = h.button("Test");
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(test->toolTip().startsWith("Sends this shortcut after 3 seconds"));
    test->click();
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(test->text(), "Sending in 3…");
    EXPECT_NE(h.label("Click the app you want to try it in."), nullptr);
    h.clock.tick();
    EXPECT_EQ(test->text(), "Sending in 2…");
    h.clock.tick();
    EXPECT_EQ(test->text(), "Sending in 1…");
    EXPECT_TRUE(h.posted.empty());
    h.active = c.activeAtTheEnd;
    h.clock.tick();
    EXPECT_EQ(test->text(), "Test");
    EXPECT_TRUE(test->isEnabled());
    EXPECT_TRUE(h.clock.ticks.empty());
    EXPECT_EQ(h.posted, c.posted);
    EXPECT_EQ(h.label("Click the app you want to try it in."), nullptr);
    if (*c.noteAfter) {
      EXPECT_NE(h.label(c.noteAfter), nullptr);
    }
  }
}

TEST(ShortcutTest, WithoutAccessibilityAsksForItAndDoesNotCount) {
  InspectorHarness h(starterDeck(), "capture");
  h.trust.trusted = false;
  h.button("Test")->click();
  EXPECT_NE(h.label("Allow Kestrune in System Settings › Privacy & Security › Accessibility to send shortcuts."),
            nullptr);
  EXPECT_EQ(h.label(shortcutNote), nullptr);
  EXPECT_TRUE(h.clock.ticks.empty());
  EXPECT_TRUE(h.button("Test")->isEnabled());
}

TEST(ShortcutTest, SelectingAnotherModuleDuringTheCountdownSendsNothing) {
  InspectorHarness h(starterDeck(), "capture");
  h.active = false;
  h.button("Test")->click();
  h.clock.tick();
  h.select("spotlight");
  h.clock.tick();
  EXPECT_TRUE(h.clock.ticks.empty());  // the next tick found the button gone and stopped
  h.clock.tick();
  EXPECT_TRUE(h.posted.empty());
}

// What the stored shortcut was when the row was built is what goes out, even if the
// recorder shows another one meanwhile.
TEST(ShortcutTest, PostsTheStoredShortcutWithOnlyItsModifiers) {
  Layout deck = starterDeck();
  InspectorHarness h(deck, "lock");
  h.active = false;
  h.button("Test")->click();
  for (int i = 0; i < 3; ++i) h.clock.tick();
  auto parsed = parseHotkey("ctrl+cmd+q");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(h.posted, (std::vector<std::string>{"KeyPoster.postHotkey [" + std::to_string(parsed->keyCode) + "," +
                                                std::to_string(parsed->flags) + "]"}));
}
