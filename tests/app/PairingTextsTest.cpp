#include "app/PairingTexts.h"

#include <gtest/gtest.h>

namespace kestrune::app {

TEST(PairingTexts, CountdownRoundsUpAndExpires) {
  struct Case {
    double left;
    const char* text;
  } cases[] = {
      {300, "The code is valid for 5:00. It works once, so don't share it."},
      {299, "The code is valid for 4:59. It works once, so don't share it."},
      {61, "The code is valid for 1:01. It works once, so don't share it."},
      {0.2, "The code is valid for 0:01. It works once, so don't share it."},
      {0, "This code has expired."},
      {-5, "This code has expired."},
  };
  for (const auto& c : cases) EXPECT_EQ(countdownText(secondsLeft(1000 + c.left, 1000)), c.text) << c.left;
}

TEST(PairingTexts, PairedTextQuotesTheName) {
  EXPECT_EQ(pairedText("Anna’s iPad"), "\u2713 \u201CAnna’s iPad\u201D is paired.");
}

TEST(PairingTexts, ControlCharactersNeverReachTheTerminal) {
  EXPECT_EQ(withoutControls("iPad\x1b[2J\x07"), "iPad[2J");
  EXPECT_EQ(withoutControls("a\nb\tc"), "a b c");
  EXPECT_EQ(withoutControls("x\xc2\x9b"
                            "31my"),
            "x31my");  // C1 CSI
  EXPECT_EQ(withoutControls("Zoë ✓"), "Zoë ✓");
}

TEST(PairingTexts, BidiControlsAndLineSeparatorsNeverReachTheTerminal) {
  // Written as bytes: the compiler rightly refuses unpaired bidirectional controls in
  // the source.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // embeddings and overrides, U+202A to U+202E
      {"a\xE2\x80\xAA"
       "b\xE2\x80\xAB"
       "c\xE2\x80\xAC"
       "d\xE2\x80\xAD"
       "e\xE2\x80\xAE"
       "f",
       "abcdef"},
      // isolates, U+2066 to U+2069
      {"a\xE2\x81\xA6"
       "b\xE2\x81\xA7"
       "c\xE2\x81\xA8"
       "d\xE2\x81\xA9"
       "e",
       "abcde"},
      // line and paragraph separators
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c",
       "abc"},
      // their neighbours U+2027, U+202F, U+2065, U+206A stay
      {"\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      // a cut sequence is not read past its end
      {"cut\xE2\x80", "cut\xE2\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutControls(c.in), c.out) << c.in;
}

}  // namespace kestrune::app
