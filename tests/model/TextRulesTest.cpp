/*
 * Exercises the rules that bring outside text and numbers into a bounded form: counting and
 * cutting by character, cleaning separators, limiting titles and quotes, accepting web addresses
 * and time zones, and clamping numbers. Most tests run a table of inputs with the expected result
 * beside each one, including absent, empty and ill-formed input. The last test repeats the
 * cleaning on several threads at once and compares every result with one computed beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "model/TextRules.h"

using namespace kestrune;

namespace {

// Gives an empty string when n is zero or less.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One character while joined, but cleaning turns the joiner into a space and so makes it three
// characters.
const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";  // 👨 ZWJ 👩
const std::string eAcute = "e\xCC\x81";                                     // e + combining acute

TEST(TextRules, CountsAndCutsCharacters) {
  struct Case {
    std::string text;
    std::size_t count;
    std::size_t cut;
    std::string prefix;
  };
  const Case cases[] = {
      {"", 0, 3, ""},
      {"abc", 3, 2, "ab"},
      {"a\r\nb", 3, 2, "a\r\n"},  // CR LF is one character
      {eAcute + eAcute + "x", 3, 1, eAcute},
      {family + "!", 2, 1, family},
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"
       "a",
       2, 1, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},  // flag
      {"ab\xFF"
       "c",
       4, 3, "ab\xEF\xBF\xBD"},  // an ill-formed byte reads as U+FFFD
  };
  for (const auto& c : cases) {
    // The whole text is counted and then cut at c.cut characters. A cut beyond the end returns all
    // of the text, as for the empty text cut at 3, and a cut never splits a cluster: "a\r\nb" cut
    // at 2 keeps three bytes.
    EXPECT_EQ(characterCount(c.text), c.count) << c.text;
    EXPECT_EQ(prefixCharacters(c.text, c.cut), c.prefix) << c.text;
  }
  EXPECT_EQ(prefixCharacters("abc", 0), "");
}

TEST(TextRules, CharacterCountUpToALimit) {
  const std::string eAcute = "e\xCC\x81";
  // A copy far over any limit: only its start may be looked at.
  const std::string huge = std::string(8 << 20, 'x') + eAcute;
  struct Case {
    std::string text;
    // Counting stops one past this limit, so a result of limit + 1 means "too long" and not the
    // real length.
    std::size_t limit;
    std::size_t count;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 3, 3},
      {"abcd", 3, 4},
      {"a\r\nb\r\n", 4, 4},              // more bytes than the limit, as many characters
      {eAcute + eAcute + eAcute, 3, 3},  // 9 bytes, 3 characters
      {eAcute + eAcute + eAcute + "z", 3, 4},
      {"abc" + eAcute, 3, 4},
      {"ab\xFF\xFF", 3, 4},  // an ill-formed byte reads as a character
      {huge, 100000, 100001},
      {std::string(100000, 'y') + eAcute, 100000, 100001},
      {std::string(99999, 'y') + eAcute, 100000, 100000},
  };
  for (const auto& c : cases) {
    // The size is printed on failure, since some of these texts are far too long for a test log.
    EXPECT_EQ(characterCountUpTo(c.text, c.limit), c.count) << c.text.size();
    // Leaves out the 8 MB text, which would be slow to count in full. The others have at most
    // 100002 bytes.
    if (c.text.size() < 1000000) {
      // The same answer as counting the whole text.
      EXPECT_EQ(characterCountUpTo(c.text, c.limit), std::min(characterCount(c.text), c.limit + 1));
    }
  }
}

TEST(TextRules, CleanText) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"  A\tB \n C ", "A B C"},
      {"a\xC2\xA0\xC2\xA0"
       "b",
       "a\xC2\xA0\xC2\xA0"
       "b"},  // no-break spaces kept
      {"a\xE3\x80\x80\xE3\x80\x80"
       "b",
       "a\xE3\x80\x80\xE3\x80\x80"
       "b"},  // ideographic
      {"a\xE2\x80\xA8"
       "b",
       "a\xE2\x80\xA8"
       "b"},                                          // line separator kept
      {family, "\xF0\x9F\x91\xA8 \xF0\x9F\x91\xA9"},  // the joiner is a format character
      {"soft\xC2\xADhyphen", "soft hyphen"},
      {"\xEF\xBB\xBFtitle", "title"},
      {"a \xCC\x81 b", "a \xCC\x81 b"},  // a space carrying a mark is no separator
      {"\x07", ""},
      {"x\r\n\r\ny", "x y"},
      {"bad\xFF"
       "byte",
       "bad\xEF\xBF\xBD"
       "byte"},
  };
  // Runs of ASCII blanks, control and format characters become one space, and those at either end
  // disappear. No-break and ideographic spaces and the line separator stay as they are.
  for (const auto& c : cases) EXPECT_EQ(cleanText(c.text), c.expected) << c.text;
  // Absent text cleans to an empty string, so callers need no separate check.
  EXPECT_EQ(cleanText(std::optional<std::string>()), "");
}

TEST(TextRules, CleanLimitedAndTitle) {
  struct Limited {
    std::optional<std::string> text;
    std::int64_t limit;
    std::optional<std::string> expected;
  };
  // The limit applies to the cleaned text. Each cleaned family is two people and a space, so eight
  // copies make 24 characters and fit, while nine make 27 and are refused. Text that is empty once
  // cleaned gives nothing, just like absent text.
  const Limited limited[] = {
      {"  A\tB \n C ", 10, "A B C"},
      {"", 10, std::nullopt},
      {" \t ", 10, std::nullopt},
      {"123456", 5, std::nullopt},  // too long is refused, not cut
      {"12345", 5, "12345"},
      {repeat(family, 8), 24, repeat("\xF0\x9F\x91\xA8 \xF0\x9F\x91\xA9", 8)},  // 24 characters once cleaned
      {repeat(family, 9), 24, std::nullopt},
      {repeat(eAcute, 24), 24, repeat(eAcute, 24)},
      {std::nullopt, 10, std::nullopt},
  };
  for (const auto& c : limited) EXPECT_EQ(cleanLimited(c.text, c.limit), c.expected) << c.text.value_or("(absent)");

  struct Title {
    std::string text;
    std::string expected;
  };
  // A title holds at most 100 characters including the ellipsis: 300 letters become 99 and "…",
  // while exactly 100 stay whole. The accented case has 101 characters in 303 bytes and is cut
  // between characters.
  const Title titles[] = {
      {"  Buy\tmilk\n now ", "Buy milk now"},
      {"", "Untitled"},
      {"\x07", "Untitled"},
      {std::string(300, 'x'), std::string(99, 'x') + "…"},
      {std::string(100, 'x'), std::string(100, 'x')},
      {repeat(eAcute, 101), repeat(eAcute, 99) + "…"},
  };
  for (const auto& c : titles) EXPECT_EQ(cleanTitle(c.text), c.expected) << c.text;
}

TEST(TextRules, QuoteOfTheDay) {
  using Pair = std::pair<std::string, std::string>;
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> author;
    std::optional<Pair> expected;
  };
  // Both parts are cleaned first, and one bad part rejects the pair. A text of 220 characters
  // passes and 221 fails; an author of 61 fails. Angle brackets are refused in either part. The
  // last two authors show that the refusal of a name does not extend to a similar spelling.
  const Case cases[] = {
      {"  a\n b\t c ", " Z ", Pair{"a b c", "Z"}},
      {"<b>hi</b>", "A", std::nullopt},
      {"hi", "<A>", std::nullopt},
      {"", "A", std::nullopt},
      {"hi", "", std::nullopt},
      {std::nullopt, "A", std::nullopt},
      {std::string(221, 'q'), "A", std::nullopt},
      {std::string(220, 'q'), "A", Pair{std::string(220, 'q'), "A"}},
      {"hi", std::string(61, 'a'), std::nullopt},
      {"Too Many Requests. Obtain an auth key", "A", std::nullopt},
      {"hi", "ZenQuotes.io", std::nullopt},
      {"hi", "zenquotes", Pair{"hi", "zenquotes"}},
  };
  for (const auto& c : cases) EXPECT_EQ(validQuoteTexts(c.text, c.author), c.expected) << c.text.value_or("(absent)");
}

TEST(TextRules, AttributionAddresses) {
  const std::string d = "weather.example";
  struct Case {
    std::optional<std::string> text;
    bool kept;
  };
  const Case cases[] = {
      {"https://weather.example/mark.png", true},
      {"https://cdn.weather.example/mark.png", true},
      {"https://a.b.weather.example", true},
      {"https://WEATHER.Example/legal?x=1#y", true},
      {"https://weather.example:443/m", true},
      {"https://user@weather.example/m", true},
      {"http://weather.example/mark.png", false},
      {"HTTPS://weather.example/mark.png", false},
      {"https://badweather.example/m", false},  // no dot before the domain
      {"https://weather.example.evil.net/m", false},
      {"https://weather.example@evil.net/m", false},  // the host is evil.net
      {"https://weather.example\\@evil.net/m", false},
      {"https://weather.example:x/m", false},
      {"https:///m", false},
      {"https://weather.example/a b", false},
      {"weather.example/m", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto got = allowedMarkURL(c.text, d);
    EXPECT_EQ(got.has_value(), c.kept) << c.text.value_or("(absent)");
    if (got) {
      // A kept address comes back unchanged, so "WEATHER.Example" keeps its capitals.
      EXPECT_EQ(*got, *c.text);
    }
  }
  // Without a domain argument, the built-in mark domain must be accepted as a host.
  EXPECT_TRUE(allowedMarkURL(std::string("https://") + std::string(weatherMarkDomain) + "/x"));
}

TEST(TextRules, TimeZones) {
  struct Case {
    std::optional<std::string> text;
    bool valid;
  };
  // Names must match in exact case and to the last character, so a trailing newline is enough to
  // refuse one.
  const Case cases[] = {
      {"Europe/London", true}, {"Asia/Ho_Chi_Minh", true},    {"UTC", true},
      {"Mars/Base", false},    {"europe/london", false},      {"", false},
      {std::nullopt, false},   {std::string(70, 'A'), false}, {"Europe/London\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(validZone(c.text), c.valid) << c.text.value_or("(absent)");
}

TEST(TextRules, NumberForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::optional<double> in;
    std::optional<double> fraction;
    std::optional<double> number;
  };
  // Values that are not finite become absent instead of being clamped. Finite ones are clamped, a
  // fraction to 0 through 1 and a number to 1e12 either way, so 5e15 gives 1.0 and 1e12.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {nan, std::nullopt, std::nullopt},
      {-inf, std::nullopt, std::nullopt},
      {1.7, 1.0, 1.7},
      {-0.2, 0.0, -0.2},
      {0.5, 0.5, 0.5},
      {5e15, 1.0, 1e12},
      {-5e15, 0.0, -1e12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(boundFraction(c.in), c.fraction);
    EXPECT_EQ(boundNumber(c.in), c.number);
    if (c.in) {
      // A required number has no absent form, so NaN and infinity become 0 here.
      EXPECT_EQ(boundRequiredNumber(*c.in), c.number.value_or(0));
    }
  }
  EXPECT_EQ(boundPercent(-4), 0);
  EXPECT_EQ(boundPercent(130), 100);
  EXPECT_EQ(boundPercent(std::nullopt), std::nullopt);
  EXPECT_EQ(boundWhole(-3, 0, todoCountLimit), 0);
  EXPECT_EQ(boundWhole(25, 0, uvLimit), 20);
}

TEST(TextRules, SameResultsOnManyThreads) {
  // Character counting keeps per-thread state; workers and the main thread share none.
  const std::string text = " \t" + repeat(family + "  " + eAcute, 40) + "\n";
  const std::string expected = cleanTitle(text);
  std::vector<std::thread> threads;
  // Elements of type int are separate objects that threads may write at the same time; a
  // vector<bool> packs its elements into shared bits and would race.
  std::vector<int> ok(8, 0);
  // The index is captured by value because the loop changes it while threads run. The rest is
  // captured by reference and outlives the threads, which are joined below.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      bool same = true;
      for (int i = 0; i < 200; ++i) same = same && cleanTitle(text) == expected;
      ok[static_cast<std::size_t>(t)] = same;
    });
  // Joining first makes every write to ok visible before it is compared.
  for (auto& th : threads) th.join();
  EXPECT_EQ(ok, std::vector<int>(8, 1));
  EXPECT_EQ(characterCount(expected), 100u);
}

}  // namespace
