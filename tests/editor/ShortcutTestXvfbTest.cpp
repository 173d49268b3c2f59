// The shortcut test with the real key poster: after the countdown an X client on a
// private X server sees the shortcut's keys go down and up.
#include <gtest/gtest.h>

#include <QTest>

#include "model/StarterDeck.h"
#include "platform/linux/LinuxAccessibilityTrust.h"
#include "platform/linux/XTestKeyPoster.h"
#include "testing/FakeMenuReader.h"
#include "tests/TestSupport.h"
#include "tests/editor/InspectorHarness.h"
#include "tests/platform/XvfbServer.h"
// X11 last: its macros would clash with Qt's names.
#include "tests/platform/KeyWatch.h"

#include <X11/keysym.h>

using namespace kestrune;
using kestrune::testing::InspectorHarness;

TEST(ShortcutTestOnX, TheKeysReachTheXServerAfterTheCountdown) {
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  kestrune::test::KeyWatch watch(xvfb.display);
  ASSERT_TRUE(watch.ready());
  platform::XTestKeyPoster poster(xvfb.display);
  platform::FakeMenuReader menus;  // the menu side of the trust check is not what is tried here
  platform::LinuxAccessibilityTrust trust(poster, menus);
  ASSERT_TRUE(trust.isTrusted());

  InspectorHarness h(starterDeck(), "capture", &poster);
  h.trust.trusted = trust.isTrusted();
  h.active = false;  // the user clicked into another application
  h.button("Test")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return h.clock.ticks.size() == 1; }, kestrune::testing::scaledMs(5000)));
  h.clock.tick();
  h.clock.tick();
  h.clock.tick();

  std::vector<std::pair<bool, int>> seen;
  for (const auto& e : watch.take(6)) seen.emplace_back(e.press, e.keycode);
  const int shift = watch.codeOf(XK_Shift_L), super = watch.codeOf(XK_Super_L), four = watch.codeOf(XK_4);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{
                      {true, shift}, {true, super}, {true, four}, {false, four}, {false, super}, {false, shift}}));
  EXPECT_TRUE(watch.nothingPressed());
}

TEST(ShortcutTestOnX, WithoutAnXServerAsksForAccessibility) {
  kestrune::testing::widgetApp();
  platform::XTestKeyPoster poster("no-such-display:99");
  platform::FakeMenuReader menus;
  platform::LinuxAccessibilityTrust trust(poster, menus);
  InspectorHarness h(starterDeck(), "capture", &poster);
  h.trust.trusted = trust.isTrusted();
  h.button("Test")->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return h.label("Allow Kestrune in System Settings › Privacy & Security › Accessibility to send shortcuts.") !=
               nullptr;
      },
      kestrune::testing::scaledMs(5000)));
  EXPECT_TRUE(h.clock.ticks.empty());
}
