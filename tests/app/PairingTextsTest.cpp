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

}  // namespace kestrune::app
