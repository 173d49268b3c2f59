/*
 * A pairing code is 16 characters from a 32-character alphabet, and these tests follow it from
 * creation through its grouped display form and its link back to the plain form. Reading is
 * lenient about case, spacing and look-alike letters but strict about the final length and
 * alphabet. PairWindow then sets typed text against one code, limited by a count of tries and by
 * an expiry time that the caller's clock value is measured against.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/SecureRandom.h"
#include "server/PairingCodes.h"

using namespace kestrune;

namespace {

TEST(PairingCodes, NewCodesUseTheAlphabetAndSurviveTheDisplayForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto code = makePairCode();
    ASSERT_TRUE(code.has_value());
    ASSERT_EQ(code->size(), 16u);
    EXPECT_TRUE(std::all_of(code->begin(), code->end(),
                            [](char c) { return codeAlphabet().find(c) != std::string_view::npos; }));
    // Four groups of four with three hyphens make 19 characters. Lower-casing them imitates a user
    // who copies the code by hand, and normalizing must undo both changes.
    std::string shown = groupedCode(*code);
    ASSERT_EQ(shown.size(), 19u);
    std::transform(shown.begin(), shown.end(), shown.begin(), ::tolower);
    EXPECT_EQ(normalizeCode(shown), code);
    EXPECT_EQ(codeFromPairLink(pairLink(*code)), code);
    seen.insert(*code);
  }
  // Sixteen characters of 5 bits each give 80 random bits, so a repeat among 50 codes points to a
  // broken source, not to chance.
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(codeAlphabet(), "0123456789ABCDEFGHJKMNPQRSTVWXYZ");
}

// A failed source gives no code at all, not a weaker one. The nullptr call puts the real source
// back for the tests that follow.
TEST(PairingCodes, NoCodeWhenTheRandomSourceFails) {
  platform::setRandomSourceForTesting([](std::uint8_t*, std::size_t) { return EAGAIN; });
  EXPECT_EQ(makePairCode(), std::nullopt);
  platform::setRandomSourceForTesting(nullptr);
}

// Hyphens go between groups and never at the end, and short input is grouped as far as it reaches.
TEST(PairingCodes, GroupedCode) {
  EXPECT_EQ(groupedCode(""), "");
  EXPECT_EQ(groupedCode("ABC"), "ABC");
  EXPECT_EQ(groupedCode("ABCDE"), "ABCD-E");
  EXPECT_EQ(groupedCode("0123456789ABCDEF"), "0123-4567-89AB-CDEF");
}

TEST(PairingCodes, NormalizeCode) {
  struct Case {
    const char* typed;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"0O0O-IL1L-0000-0000", "0000111100000000"},
      {"0123-4567-89ab-cdef", "0123456789ABCDEF"},
      {"0123 4567\n89AB\t-CDEF", "0123456789ABCDEF"},
      {"0123\u00A04567\u300089AB\u2029CDEF", "0123456789ABCDEF"},  // no-break and other spaces
      {"oooo-iiii-llll-0000", "0000111111110000"},
      {"0123456789abcd\u00DF", "0123456789ABCDSS"},   // full upper-casing: ß is SS
      {"0123456789abcde\u0131", "0123456789ABCDE1"},  // dotless ı is I, read as one
      {"short", std::nullopt},
      {"UUUUUUUUUUUUUUUU", std::nullopt},       // U is neither mapped nor a code character
      {"0123456789ABCDE", std::nullopt},        // 15
      {"0123456789ABCDEF0", std::nullopt},      // 17
      {"0123456789ABCDE\u00C9", std::nullopt},  // a letter outside the alphabet
      {"0123456789ABCDE_", std::nullopt},
      {"0123456789ABCD\xFF\xFE", std::nullopt},  // not UTF-8
      {"", std::nullopt},
      {"----------------", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeCode(c.typed), c.expected) << c.typed;
}

// Every ASCII character reads the same whether the code is all ASCII or also holds a
// no-break space (which is skipped), so the two ways of reading a code agree.
TEST(PairingCodes, AsciiReadsAsTheFullUnicodeRules) {
  for (int b = 0; b < 0x80; ++b) {
    // After 15 characters the added byte can complete the code; after 16 it must be a skipped one,
    // or the text is too long. The starts thus cover both outcomes, in either case of letters.
    for (const std::string start : {"0123456789ABCDE", "0123456789abcde", "0123456789abcdef"}) {
      const std::string typed = start + static_cast<char>(b);
      EXPECT_EQ(normalizeCode(typed), normalizeCode(typed + "\u00A0")) << "byte " << b << " after " << start;
    }
  }
}

// The prefix must stand at the very start in lower case, while the code after it is normalized
// like typed text. Two prefixes are read, but pairLink writes just one of them.
TEST(PairingCodes, CodeFromPairLink) {
  const std::string code = "0123456789ABCDEF";
  struct Case {
    std::string link;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"kestrune-pair:" + code, code},
      {"orbelin-pair:" + code, code},
      {"kestrune-pair:0123-4567-89ab-cdef", code},
      {"https://example.test/" + code, std::nullopt},
      {"https://example.test/kestrune-pair:" + code, std::nullopt},
      {"KESTRUNE-PAIR:" + code, std::nullopt},
      {" kestrune-pair:" + code, std::nullopt},
      {"kestrune-pair:0123", std::nullopt},
      {"kestrune-pair:", std::nullopt},
      {code, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(codeFromPairLink(c.link), c.expected) << c.link;
  EXPECT_EQ(pairLink(code), "kestrune-pair:" + code);
}

TEST(PairingCodes, ConstantTimeEqual) {
  auto k1 = platform::randomBytes(32).value();
  auto k2 = platform::randomBytes(32).value();
  // Equal in its first 31 bytes, so a comparison that stops at the shorter length would wrongly
  // call it a match.
  auto shorter = std::vector<std::uint8_t>(k1.begin(), k1.end() - 1);
  EXPECT_TRUE(constantTimeEqual(k1, k1));
  EXPECT_FALSE(constantTimeEqual(k1, k2));
  EXPECT_FALSE(constantTimeEqual(k1, shorter));
  auto lastByte = k1;
  // One flipped bit in the final byte, found only by a comparison that runs to the end.
  lastByte.back() ^= 0x01;
  EXPECT_FALSE(constantTimeEqual(k1, lastByte));
  EXPECT_TRUE(constantTimeEqual(std::string_view(), std::string_view()));
  EXPECT_FALSE(constantTimeEqual("abc", "abd"));
}

// Each row is one try on the same window, opened at 1000 s: what it returns and the
// count afterwards.
struct Try {
  const char* typed;
  // Seconds on the same clock as the opening time, not an offset from it.
  double at;
  bool accepted;
  int attempts;
};

// One window serves all rows, so the count carries over and their order matters.
void runTries(const std::vector<Try>& tries) {
  PairWindow window("0123456789ABCDEF", 1000);
  EXPECT_EQ(window.expires, 1300);
  for (std::size_t i = 0; i < tries.size(); ++i) {
    const auto& t = tries[i];
    EXPECT_EQ(window.attempt(t.typed, t.at), t.accepted) << "try " << i << ": " << t.typed;
    EXPECT_EQ(window.attempts, t.attempts) << "try " << i;
  }
}

TEST(PairWindow, CountsFiveTriesThenRefusesEvenTheRightCode) {
  runTries({
      {"0123-4567-89ab-cdef", 1001, true, 1},  // the window does not close on success
      {"0000-0000-0000-0000", 1002, false, 2},
      {"nonsense", 1003, false, 3},  // a text that is no code uses a try too
      {"0000000000000000", 1004, false, 4},
      {"0000000000000000", 1005, false, 5},
      {"0123456789ABCDEF", 1006, false, 5},
      {"0123456789ABCDEF", 1007, false, 5},
  });
}

// Four tries are used up when the right code comes, which is still below the limit, so it is
// compared and accepted while the count rises to 5.
TEST(PairWindow, TheFifthTryMaySucceed) {
  runTries({
      {"x", 1001, false, 1},
      {"y", 1001, false, 2},
      {"z", 1001, false, 3},
      {"0000000000000000", 1001, false, 4},
      {"0123456789ABCDEF", 1001, true, 5},
  });
}

TEST(PairWindow, ExpiresThreeHundredSecondsAfterOpening) {
  runTries({
      {"0123456789ABCDEF", 1301, false, 0},  // expired: not counted
      {"0123456789ABCDEF", 1300, false, 0},  // exactly at expiry: expired
      {"0123456789ABCDEF", 1010, true, 1},
      {"0123456789ABCDEF", 1299.5, true, 2},
  });
}

}  // namespace
