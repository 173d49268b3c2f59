/*
 * Checks that cutDesktopText counts whole user-visible characters, not bytes or code points, and
 * drops a character entirely when it can't be kept entirely. One table pairs each text and limit
 * with the text that must remain. The last check passes no limit and expects 200 characters.
 */
#include "model/DesktopText.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestrune;

namespace {

TEST(DesktopText, CutsToWholeCharactersLookingAtABoundedPrefix) {
  const std::string accent = "e\xCC\x81";                                     // one character, three bytes
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";  // one character, eleven bytes
  std::string marks = "a";  // one character of 2 + 2 × 100 bytes: longer than the bytes looked at per character
  // Each pass adds a two-byte mark to the same letter, so the byte length grows while the
  // character count stays at one.
  for (int i = 0; i < 100; ++i) marks += "\xCC\x81";
  struct Case {
    const char* what;
    std::string text;
    std::size_t limit;
    std::string kept;
  } cases[] = {
      {"short", "Song", 200, "Song"},
      {"exactly the limit", std::string(5, 'x'), 5, std::string(5, 'x')},
      {"one past", std::string(6, 'x'), 5, std::string(5, 'x')},
      {"two million", std::string(2'000'000, 'x'), 200, std::string(200, 'x')},
      {"combining marks stay with their letter", accent + accent + accent, 2, accent + accent},
      {"an emoji sequence is one character", family + family + "x", 2, family + family},
      {"more bytes than characters, under the limit", accent + family, 2, accent + family},
      {"a long character at the end of the window goes whole", "xy" + marks + marks, 3, "xy"},
      {"nothing kept", "abc", 0, ""},
      {"empty", "", 10, ""},
  };
  // The case name is streamed so that a failure shows which row broke.
  for (const auto& c : cases) EXPECT_EQ(cutDesktopText(c.text, c.limit), c.kept) << c.what;
  EXPECT_EQ(cutDesktopText(std::string(300, 'y')), std::string(200, 'y'));  // the usual limit
}

}  // namespace
