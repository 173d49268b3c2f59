/*
 * Checks that texts compare by canonical equivalence and by whole characters instead of by bytes.
 * Each pair runs through direct comparison in both orders and through keys, and these must agree,
 * with and without case. Prefix matching follows the same rule, and the last test carries it over
 * to the checking of system values.
 */
#include <gtest/gtest.h>

#include "model/DeckFaces.h"
#include "model/Hotkey.h"
#include "model/TextCompare.h"

using namespace kestrune;

namespace {

const std::string composed = "Caf\xC3\xA9";     // é as one character
const std::string decomposed = "Cafe\xCC\x81";  // e and a combining acute accent
// This mark joins the character before it, so placing it right after a prefix makes the bytes
// match while the last character does not.
const std::string acute = "\xCC\x81";

TEST(TextCompare, EqualityByCanonicalEquivalence) {
  struct Case {
    std::string a, b;
    bool equal, equalIgnoringCase;
  } cases[] = {
      {composed, decomposed, true, true},
      {composed, "CAF\xC3\x89", false, true},
      {decomposed, "CAFE\xCC\x81", false, true},
      {"Cafe", composed, false, false},
      {"Desk", "desk", false, true},
      {"\xE2\x84\xAA"
       "ey",
       "Key", true, true},  // the Kelvin sign is a K
      {"Stra\xC3\x9F"
       "e",
       "STRASSE", false, true},  // full case folding
      {"", "", true, true},
      {"a", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(textEqual(c.a, c.b), c.equal);
    EXPECT_EQ(textEqual(c.b, c.a), c.equal);
    // Keys must be equal exactly when the texts are, so lookup by key agrees with direct
    // comparison. For "Desk" and "desk" the plain keys differ and the case-ignoring keys match.
    EXPECT_EQ(textKey(c.a) == textKey(c.b), c.equal);
    EXPECT_EQ(textEqualIgnoringCase(c.a, c.b), c.equalIgnoringCase);
    EXPECT_EQ(textKeyIgnoringCase(c.a) == textKeyIgnoringCase(c.b), c.equalIgnoringCase);
  }
}

TEST(TextCompare, PrefixesMatchWholeCharacters) {
  struct Case {
    std::string text, prefix;
    std::optional<std::string> rest;
  } cases[] = {
      {"output:Speakers", "output:", "Speakers"},
      {"output:", "output:", ""},
      {"output:" + acute + "Speakers", "output:", std::nullopt},  // ":" and the accent are one character
      {"output", "output:", std::nullopt},
      {"Output:x", "output:", std::nullopt},
      {"output:" + composed, "output:", composed},
      {decomposed + "!", composed, "!"},
      {composed + "!", decomposed, "!"},
      {decomposed + acute, composed, std::nullopt},
      {"Cafe", composed, std::nullopt},
      {composed, "Cafe", std::nullopt},  // "e" is not the whole "é"
      {composed, "Caf", "\xC3\xA9"},
      {"__" + acute + "x", "__", std::nullopt},
      {"__x", "__", "x"},
      {"a\r\nb", "a\r", std::nullopt},
      {"\xE2\x84\xAA"
       "ey",
       "K", "ey"},
      {"output:\xFF", "output:", "\xFF"},
      {"anything", "", "anything"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.prefix);
    auto rest = textAfterPrefix(c.text, c.prefix);
    // Copying the rest into an optional string keeps an empty rest apart from no match: "output:"
    // leaves "", while "output" leaves nothing.
    EXPECT_EQ(rest ? std::optional<std::string>(*rest) : std::nullopt, c.rest);
    EXPECT_EQ(hasTextPrefix(c.text, c.prefix), c.rest.has_value());
  }
}

// The system values with a prefix take it on whole characters too.
TEST(TextCompare, SystemValuePrefixes) {
  EXPECT_TRUE(isValidSystemValue("output:Speakers"));
  EXPECT_FALSE(isValidSystemValue("output:" + acute + "Speakers"));
}

}  // namespace
