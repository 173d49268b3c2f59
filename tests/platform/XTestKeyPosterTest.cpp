/*
 * Posts keys with XTestKeyPoster to a private Xvfb server and compares them with the key events
 * that KeyWatch sees there. Expected keys are written as keysyms and turned into key codes through
 * the watch, so the cases don't depend on the numbers of one keyboard map. The watch must be ready
 * before the first post, or events could be missed. Where a server is needed, each case starts its
 * own, so no held key or changed map carries over.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include <poll.h>

#include "model/Hotkey.h"
#include "platform/linux/X11KeySyms.h"
#include "platform/linux/XTestKeyPoster.h"
#include "tests/platform/KeyWatch.h"
#include "tests/platform/XvfbServer.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

using namespace kestrune;
using namespace kestrune::platform;

namespace {

using kestrune::test::KeyEvent;
using kestrune::test::KeyWatch;

// Keeps only direction and key code, so that a whole sequence can be compared at once.
std::vector<std::pair<bool, int>> presses(const std::vector<KeyEvent>& events) {
  std::vector<std::pair<bool, int>> out;
  for (const auto& e : events) out.emplace_back(e.press, e.keycode);
  return out;
}

}  // namespace

TEST(XTestKeyPoster, ModifiersGoDownBeforeTheKeyAndUpAfterIt) {
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  KeyWatch watch(xvfb.display);
  ASSERT_TRUE(watch.ready());
  XTestKeyPoster poster(xvfb.display);
  ASSERT_TRUE(poster.canPost());

  // The modifiers have a fixed order, whatever the spelling: "cmd+shift+4" still puts Shift down
  // before Super, and "ctrl+shift+alt+cmd+t" gives Control, Alt, Shift, Super. The names cmd and
  // opt stand for Super and Alt, and delete is BackSpace.
  struct Case {
    const char* hotkey;
    std::vector<KeySym> modifiers;  // in the order they go down
    KeySym key;
  };
  const Case cases[] = {
      {"cmd+shift+4", {XK_Shift_L, XK_Super_L}, XK_4},
      {"ctrl+alt+delete", {XK_Control_L, XK_Alt_L}, XK_BackSpace},
      {"opt+f5", {XK_Alt_L}, XK_F5},
      {"ctrl+shift+alt+cmd+t", {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_Super_L}, XK_t},
      {"escape", {}, XK_Escape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hotkey);
    auto parsed = parseHotkey(c.hotkey);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(poster.postHotkey(parsed->keyCode, parsed->flags));
    // For "cmd+shift+4" this builds six events: Shift, Super and 4 down, then 4, Super and Shift
    // up.
    std::vector<std::pair<bool, int>> expected;
    for (KeySym m : c.modifiers) expected.emplace_back(true, watch.codeOf(m));
    expected.emplace_back(true, watch.codeOf(c.key));
    expected.emplace_back(false, watch.codeOf(c.key));
    for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it)
      expected.emplace_back(false, watch.codeOf(*it));
    EXPECT_EQ(presses(watch.take(expected.size())), expected);
    // A modifier left down would change whatever is typed next, so each case must end with all
    // keys released.
    EXPECT_TRUE(watch.nothingPressed());
  }
}

TEST(XTestKeyPoster, MediaKeysArriveAsTheirXF86Keys) {
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  KeyWatch watch(xvfb.display);
  ASSERT_TRUE(watch.ready());
  XTestKeyPoster poster(xvfb.display);

  ASSERT_TRUE(poster.postMediaKey(mediaKeyCodes().at("playpause")));
  int play = watch.codeOf(XF86XK_AudioPlay);
  // No X key has code 0, so without this check the comparison below would have no real key to look
  // for.
  ASSERT_NE(play, 0);
  EXPECT_EQ(presses(watch.take(2)), (std::vector<std::pair<bool, int>>{{true, play}, {false, play}}));

  const std::pair<const char*, KeySym> media[] = {
      {"volumeup", XF86XK_AudioRaiseVolume},
      {"volumedown", XF86XK_AudioLowerVolume},
      {"brightnessup", XF86XK_MonBrightnessUp},
      {"brightnessdown", XF86XK_MonBrightnessDown},
      {"mute", XF86XK_AudioMute},
      {"playpause", XF86XK_AudioPlay},
      {"next", XF86XK_AudioNext},
      {"previous", XF86XK_AudioPrev},
  };
  // Makes a media key added to the grammar without a row here fail the test. The rows check only
  // the mapping to keysyms; nothing is posted for them.
  ASSERT_EQ(std::size(media), mediaKeyCodes().size());
  for (const auto& [name, sym] : media) {
    SCOPED_TRACE(name);
    EXPECT_EQ(keysymForMediaCode(mediaKeyCodes().at(name)), sym);
  }
  EXPECT_FALSE(poster.postMediaKey(99));
  EXPECT_TRUE(watch.nothingPressed());
}

// Every key the shortcut grammar accepts reaches the server as its keysym: on the key
// that gives it, or on a spare key code lent for the press and cleared again.
TEST(XTestKeyPoster, EveryKeyOfTheGrammarIsTyped) {
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  KeyWatch watch(xvfb.display);
  ASSERT_TRUE(watch.ready());
  XTestKeyPoster poster(xvfb.display);

  std::vector<std::string> borrowed;
  for (const auto& [name, code] : keyCodes()) {
    SCOPED_TRACE(name);
    auto sym = keysymForKeyCode(code);
    ASSERT_TRUE(sym) << "no keysym for key code " << code;
    ASSERT_TRUE(poster.postHotkey(code, 0));
    auto events = watch.take(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].press);
    EXPECT_FALSE(events[1].press);
    EXPECT_EQ(events[0].keycode, events[1].keycode);
    // The map is read after both events, when a lent key code has been cleared again. NoSymbol
    // therefore marks a lent key, and any other value must be the keysym asked for.
    KeySym now = watch.symOf(events[0].keycode);
    if (now == NoSymbol) {
      borrowed.push_back(name);  // lent for the press, given back afterwards
    } else {
      EXPECT_EQ(now, *sym) << "key code " << events[0].keycode;
    }
  }
  EXPECT_TRUE(watch.nothingPressed());
  // Xvfb's map gives the keypad's digits only with NumLock, and has no F13 and above:
  // those are lent. Every other key is typed on its own key.
  for (const auto& name : borrowed) {
    SCOPED_TRACE(name);
    // Accepts f13 to f19 by their characters: "f12" fails on its last digit, and "f5" on its
    // length.
    EXPECT_TRUE(name.rfind("num", 0) == 0 || (name.size() == 3 && name[0] == 'f' && name[1] == '1' && name[2] >= '3'));
  }
  EXPECT_FALSE(keysymForKeyCode(10));  // a code the grammar does not know
  EXPECT_FALSE(poster.postHotkey(10, flagCommand));
  // Not even the Command modifier may arrive: an unknown key has to be refused before anything
  // goes down.
  EXPECT_TRUE(watch.take(1).empty());
}

TEST(XTestKeyPoster, WithoutADisplayNothingIsPosted) {
  ::unsetenv("DISPLAY");
  // Without an argument the display comes from the environment, which was just cleared. The other
  // cases name their display, so they don't depend on the variable.
  XTestKeyPoster poster;
  EXPECT_FALSE(poster.canPost());
  EXPECT_FALSE(poster.postHotkey(keyCodes().at("4"), flagCommand | flagShift));
  EXPECT_FALSE(poster.postMediaKey(16));
}

TEST(XTestKeyPoster, StopsPostingWhenTheServerGoesAway) {
  // Held by pointer so that the server can be stopped while the poster still lives.
  auto xvfb = std::make_unique<kestrune::test::XvfbServer>();
  if (xvfb->display.empty()) GTEST_SKIP() << "Xvfb is not available";
  XTestKeyPoster poster(xvfb->display);
  ASSERT_TRUE(poster.canPost());
  // One successful post first, so that the later refusals can be put down to the lost server.
  ASSERT_TRUE(poster.postHotkey(keyCodes().at("a"), 0));
  xvfb.reset();
  // By default Xlib ends the process when its connection breaks, so getting a plain false back is
  // itself part of what is tested.
  EXPECT_FALSE(poster.postHotkey(keyCodes().at("a"), flagCommand));
  // Asked after the failed post: from then on the poster must report that it can't post.
  EXPECT_FALSE(poster.canPost());
  EXPECT_FALSE(poster.postMediaKey(16));
}
