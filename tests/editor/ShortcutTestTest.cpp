// The shortcut test's countdown and outcomes against a key poster in memory; the clock
// is stepped by the test, one tick for each second. The trust check answers on the main
// thread after a turn of the pool, so each test waits for its answer to land.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "model/StarterDeck.h"
#include "tests/TestSupport.h"
#include "tests/editor/InspectorHarness.h"

using namespace kestrune;
using kestrune::testing::InspectorHarness;

namespace {

const char* const shortcutNote = "Click the box and press the keys. Can't record one? Pick it from Common shortcuts.";
const char* const allowNote =
    "Allow Kestrune in System Settings › Privacy & Security › Accessibility to send shortcuts.";

// The countdown started: the trust check's answer landed.
bool counting(QAbstractButton* test) {
  return QTest::qWaitFor([&] { return test->text() == "Sending in 3…"; }, kestrune::testing::scaledMs(5000));
}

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
    ASSERT_TRUE(counting(test));
    EXPECT_FALSE(test->isEnabled());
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.label(allowNote) != nullptr; }, kestrune::testing::scaledMs(5000)));
  EXPECT_EQ(h.label(shortcutNote), nullptr);
  EXPECT_TRUE(h.clock.ticks.empty());
  EXPECT_TRUE(h.button("Test")->isEnabled());
}

TEST(ShortcutTest, SelectingAnotherModuleDuringTheCountdownSendsNothing) {
  InspectorHarness h(starterDeck(), "capture");
  h.active = false;
  h.button("Test")->click();
  ASSERT_TRUE(counting(h.button("Test")));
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
  ASSERT_TRUE(counting(h.button("Test")));
  for (int i = 0; i < 3; ++i) h.clock.tick();
  auto parsed = parseHotkey("ctrl+cmd+q");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(h.posted, (std::vector<std::string>{"KeyPoster.postHotkey [" + std::to_string(parsed->keyCode) + "," +
                                                std::to_string(parsed->flags) + "]"}));
}

// A slow accessibility bus holds the trust check, not the main thread: the window goes on
// while it is asked, and the test starts once the answer lands.
TEST(ShortcutTest, TheTrustCheckDoesNotHoldTheMainThread) {
  InspectorHarness h(starterDeck(), "capture");
  h.trust.hold();
  QAbstractButton* test = h.button("Test");
  test->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.trust.asked() == 1; }, kestrune::testing::scaledMs(5000)));
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  const bool mainThreadRan = QTest::qWaitFor([&] { return ran; }, kestrune::testing::scaledMs(5000));
  // While the answer is awaited the button takes no second click and nothing is counted.
  EXPECT_FALSE(test->isEnabled());
  EXPECT_EQ(test->text(), "Test");
  EXPECT_TRUE(h.clock.ticks.empty());
  h.trust.release();
  ASSERT_TRUE(mainThreadRan);
  ASSERT_TRUE(counting(test));
  EXPECT_NE(h.label("Click the app you want to try it in."), nullptr);
  EXPECT_EQ(h.clock.ticks.size(), 1u);
}

// An answer that lands after the inspector was rebuilt (another key selected) acts on
// nothing: no countdown, no note.
TEST(ShortcutTest, AnAnswerLandingAfterTheButtonWentIsDropped) {
  for (bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "trusted" : "not trusted");
    InspectorHarness h(starterDeck(), "capture");
    h.trust.trusted = trusted;
    h.trust.hold();
    h.button("Test")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.trust.asked() == 1; }, kestrune::testing::scaledMs(5000)));
    h.select("spotlight");
    h.trust.release();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.clock.ticks.empty());
    EXPECT_EQ(h.label("Click the app you want to try it in."), nullptr);
    EXPECT_EQ(h.label(allowNote), nullptr);
    EXPECT_TRUE(h.posted.empty());
  }
}
