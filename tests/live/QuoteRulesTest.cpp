#include <gtest/gtest.h>

#include "live/QuoteRules.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune;

TEST(QuoteRules, ParseReply) {
  const std::string good = R"([{"q":"Well begun is half done.","a":"Aristotle","h":"<blockquote>x</blockquote>"}])";
  struct Case {
    std::string body;
    std::optional<Quote> quote;
  };
  std::string padded = R"([{"q":"Q","a":"A"}])";
  padded.insert(padded.size() - 1, std::string(19999 - padded.size(), ' '));
  const Case cases[] = {
      {good, Quote{"Well begun is half done.", "Aristotle"}},
      {R"([{"q":"Too many requests. Obtain an API key to remove this limit.","a":"zenquotes.io","h":""}])",
       std::nullopt},
      {R"([{"q":"TOO MANY Requests","a":"Bob"}])", std::nullopt},
      {"not json", std::nullopt},
      {"[]", std::nullopt},
      {R"({"q":"x","a":"y"})", std::nullopt},
      {R"([{"q":"x","a":"y"},3])", std::nullopt},
      {R"([{"q":"x"}])", std::nullopt},
      {R"([{"q":"  a\n b\t c ","a":" Z "}])", Quote{"a b c", "Z"}},
      {padded, Quote{"Q", "A"}},
      {padded + " ", std::nullopt},  // 20,000 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(parseReply(c.body), c.quote) << c.body.substr(0, 60);
  EXPECT_EQ(quoteURL(), "https://zenquotes.io/api/today");
}

TEST(QuoteRules, RequestsPerDay) {
  platform::MemorySettingsStore settings;
  // Days of 100,000 s make the day boundary easy to cross.
  QuoteSource source(settings, [](double t) { return "day" + std::to_string(static_cast<long>(t / 100000)); });
  int updates = 0;
  source.onUpdate = [&] { ++updates; };

  auto day = source.refresh(10);
  ASSERT_EQ(day, "day0");
  EXPECT_EQ(source.refresh(11), std::nullopt);  // in flight: no try counted
  source.received(500, std::string("[]"), *day);
  EXPECT_FALSE(source.loading());
  EXPECT_EQ(source.refresh(10 + 3600), std::nullopt);  // 1 hour later: too soon
  for (int i = 1; i < 4; ++i) {
    auto d = source.refresh(10 + i * 10800.0);
    ASSERT_TRUE(d) << i;
    source.received(std::nullopt, std::nullopt, *d);
  }
  EXPECT_EQ(source.tries(), 4);
  EXPECT_EQ(source.refresh(10 + 5 * 10800.0), std::nullopt);  // four tries used up
  EXPECT_EQ(updates, 0);

  // Just after midnight: at once, and a good reply stores the quote for that day.
  day = source.refresh(100001);
  ASSERT_EQ(day, "day1");
  source.received(200, std::string(R"([{"q":"Q","a":"A"}])"), *day);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(source.storedQuote(100002), std::make_pair(Quote{"Q", "A"}, std::string("day1")));
  EXPECT_EQ(source.refresh(150000), std::nullopt);      // today's quote is stored
  EXPECT_EQ(source.storedQuote(200001), std::nullopt);  // not handed out the next day

  // Turned off: nothing handed out, no request, and a late reply is dropped.
  day = source.refresh(200002);
  ASSERT_TRUE(day);
  settings.set(fetchQuoteKey, false);
  source.received(200, std::string(R"([{"q":"Late","a":"B"}])"), *day);
  EXPECT_EQ(settings.text(quoteTextKey), "Q");
  EXPECT_EQ(source.refresh(300000), std::nullopt);
  settings.set(quoteDayKey, "day3");
  EXPECT_EQ(source.storedQuote(300000), std::nullopt);
  settings.set(fetchQuoteKey, "yes");  // not a flag: enabled
  EXPECT_TRUE(source.isEnabled());
  EXPECT_TRUE(source.storedQuote(300000));
  settings.set(quoteTextKey, "<b>x</b>");  // a stored quote that no longer passes
  EXPECT_EQ(source.storedQuote(300000), std::nullopt);
}
