// The clipboard and quote services over the fake desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "live/ClipboardSource.h"
#include "live/QuoteRules.h"
#include "services/ClipboardFeed.h"
#include "services/QuoteFeed.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"

using namespace kestrune;
using namespace kestrune::services;

// The fakes and the shell write into one call log, and the feed moves only when the test calls
// poll, so each step sees exactly the copies made before it.
TEST(ClipboardFeed, ConsentHistoryAndWritesBack) {
  std::vector<std::string> calls;
  CallSink sink = [&](const std::string& name, const nlohmann::json& args) { calls.push_back(name + args.dump()); };
  platform::FakeDesktop desktop(sink);
  platform::MemorySettingsStore settings;
  standin::Shell shell(sink);
  // Copied before the feed exists, so the first poll finds text that must stay out of the history.
  desktop.clipboard.copy("there before");
  ClipboardFeed feed(desktop.clipboard, desktop.clock, settings, shell);
  int updates = 0;
  const auto updatedFollowed = feed.updated.subscribe([&] { ++updates; });

  // Consent has three states: no value until the question is put, then false or true. A refusal is
  // not final, as asking again can still turn it on.
  EXPECT_EQ(feed.consent(), std::nullopt);
  EXPECT_FALSE(feed.askConsent());
  EXPECT_EQ(feed.consent(), false);
  shell.answerFirst = true;
  EXPECT_TRUE(feed.askConsent());
  EXPECT_EQ(settings.flag(clipboardHistoryConsentKey), true);
  EXPECT_EQ(calls.back(), R"(Shell.ask["Show your clipboard history on the iPad?","Turn On"])");

  feed.poll(true);  // what was there at the start is never recorded
  EXPECT_TRUE(feed.clipItems().empty());
  desktop.clipboard.copy("alpha");
  feed.poll(true);
  desktop.clipboard.copy("beta");
  feed.poll(true);
  // Counted since the subscription: one update each for alpha and beta, which leaves none for the
  // consent answers or the first poll.
  EXPECT_EQ(updates, 2);
  ASSERT_EQ(feed.clipItems().size(), 2u);
  // Ids follow the order of recording while the list runs newest first: alpha took c1, beta took
  // c2, and the text skipped at the start used up no id.
  EXPECT_EQ(feed.clipItems()[0].id, "c2");
  EXPECT_EQ(feed.entryText("c1"), "alpha");
  EXPECT_EQ(feed.entryText("c9"), std::nullopt);

  feed.write("alpha");
  EXPECT_EQ(calls.back(), R"(Clipboard.writeText["alpha"])");
  EXPECT_EQ(desktop.clipboard.plainText(), "alpha");
  feed.poll(true);  // our own copy moves the entry to the front, id kept
  EXPECT_EQ(feed.clipItems()[0].id, "c1");

  feed.clearHistory();
  EXPECT_TRUE(feed.clipItems().empty());
  EXPECT_EQ(feed.entryText("c1"), std::nullopt);
  desktop.clipboard.setDenied(true);
  desktop.clipboard.copy("gamma");
  feed.poll(true);
  EXPECT_EQ(feed.blocked(), clipboardBlockedText);
}

TEST(QuoteFeed, OneRequestAStoredReplyAndNoRetryTooSoon) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  std::vector<std::string> calls;
  platform::FakeDesktop desktop(
      [&](const std::string& name, const nlohmann::json& args) { calls.push_back(name + args.dump()); });
  platform::MemorySettingsStore settings;
  platform::FakeClock clock(1'700'000'000);
  const double now = clock.now();
  {
    // The inner block ends the feed's life before the fake desktop's and the settings', so a reply
    // can still arrive after it.
    QuoteFeed feed(desktop.http, settings, clock);
    int updates = 0;
    const auto updatedFollowed = feed.updated.subscribe([&] { ++updates; });
    feed.refresh(now);
    feed.refresh(now);  // one in flight: no second request
    ASSERT_EQ(desktop.http.pending().size(), 1u);
    EXPECT_EQ(calls, (std::vector<std::string>{R"(HttpClient.send["GET","https://zenquotes.io/api/today"])"}));
    EXPECT_EQ(desktop.http.pending()[0].timeoutSeconds, quoteTimeout);

    platform::HttpReply failed;
    failed.error = "no connection";
    ASSERT_TRUE(desktop.http.answer(quoteURL(), failed));
    EXPECT_EQ(feed.storedQuote(), std::nullopt);
    // Only the time passed in moves by a minute; the clock itself stays at now.
    feed.refresh(now + 60);  // a failure is retried only after 3 hours
    EXPECT_TRUE(desktop.http.pending().empty());

    // Exactly one spacing after the failed request is already enough for a new one.
    clock.advance(quoteRetrySpacing);
    feed.refresh(clock.now());
    platform::HttpReply ok;
    ok.status = 200;
    ok.body = R"([{"q":"Less is more.","a":"Someone"}])";
    ASSERT_TRUE(desktop.http.answer(quoteURL(), ok));
    // The failed reply announced nothing; only the stored quote did.
    EXPECT_EQ(updates, 1);
    auto stored = feed.storedQuote();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "Less is more.");
    EXPECT_EQ(stored->day, dayKey(clock.now()));

    // With the text removed, the check at the end can tell whether the late reply wrote anything.
    // The time passed is one full spacing after the second request, so the retry limit does not
    // hold this one back.
    settings.remove(quoteTextKey);
    feed.refresh(now + 2 * quoteRetrySpacing);  // a request still waits when the feed goes
  }
  platform::HttpReply late;
  late.status = 200;
  late.body = R"([{"q":"Too late.","a":"Someone"}])";
  // The request outlives the feed and still takes its answer, which must neither reach the
  // destroyed feed nor store a quote.
  EXPECT_TRUE(desktop.http.answer(quoteURL(), late));
  EXPECT_EQ(settings.text(quoteTextKey), std::nullopt);
}
