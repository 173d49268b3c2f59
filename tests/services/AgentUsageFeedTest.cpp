/*
 * Drives the agent usage feed and the reminder completer over a temporary folder, in-memory
 * settings and a fake desktop that holds each HTTPS request until the test answers it. Both
 * services report finished work through a subscription, so the tests that start work first create
 * a QCoreApplication, subscribe, start it and spin until the callback has run. Results checked
 * before that wait could still be the old ones. The consent test calls the feed's direct queries
 * and needs no application.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>

#include "platform/SettingsStore.h"
#include "services/AgentUsageFeed.h"
#include "services/ReminderCompleter.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"

using namespace kestrune;
using namespace kestrune::services;
namespace fs = std::filesystem;

namespace {

using kestrune::testing::spinUntil;

// Serves both as the usage file and as the endpoint's reply. Utilization is a percentage: the
// readers turn 10 into a session of 0.1.
const char* kUsage = R"({"five_hour":{"utilization":40},"seven_day":{"utilization":10}})";

struct Fixture {
  // Each recorded call is the name followed directly by its arguments as JSON, as in
  // CalendarStore.completeTodo["r1"]. The recorder captures this, so a fixture must not be copied
  // or moved.
  Fixture()
      : desktop([this](const std::string& name, const nlohmann::json& args) { calls.push_back(name + args.dump()); }) {}
  // The home folder, the application folder and the legacy one, all in the fixture folder.
  AgentUsagePaths paths() const {
    return agentUsagePaths(folder.path() / "home", folder.path() / "Kestrune", folder.path() / "Orbelin");
  }
  kestrune::testing::TempFolder folder;
  // Declared before the desktop, whose recorder writes into it, so that it is built first and
  // destroyed last.
  std::vector<std::string> calls;
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  standin::Shell shell{nullptr};
};

}  // namespace

TEST(AgentUsageFeed, UsageFileInstalledCheckAndConsent) {
  Fixture f;
  AgentUsageFeed feed(f.paths(), f.settings, f.desktop.clock, f.desktop.http, f.shell);
  EXPECT_FALSE(feed.hasClaudeUsageFile());
  EXPECT_FALSE(feed.isInstalled("claude"));
  // The bare folder is enough to count as installed; neither a login nor a usage file is there
  // yet.
  f.folder.mkdir("home/.claude");
  EXPECT_TRUE(feed.isInstalled("claude"));
  EXPECT_FALSE(feed.isInstalled("codex"));

  f.folder.write("Orbelin/claude-usage.json", kUsage);  // read while the new folder has none
  EXPECT_TRUE(feed.hasClaudeUsageFile());
  f.folder.write("Kestrune/claude-usage.json", "{}");  // readable, no usage: the old one is not read
  EXPECT_FALSE(feed.hasClaudeUsageFile());

  // No value means the question was never answered, which is distinct from a stored refusal.
  EXPECT_EQ(feed.consent(), std::nullopt);
  f.shell.answerFirst = true;
  EXPECT_TRUE(feed.askConsent());
  EXPECT_EQ(f.settings.flag(claudeUsageConsentKey), true);
}

TEST(AgentUsageFeed, CollectsOnItsQueueAndAsksTheEndpointWithTheLogin) {
  // QCoreApplication keeps a reference to argc, so it has to outlive the application.
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  Fixture f;
  AgentUsageFeed feed(f.paths(), f.settings, f.desktop.clock, f.desktop.http, f.shell);
  std::vector<bool> collections;
  const auto collectedFollowed = feed.collected.subscribe([&](bool changed) { collections.push_back(changed); });

  feed.refresh(false);
  ASSERT_TRUE(spinUntil([&] { return collections.size() == 1; }));
  EXPECT_TRUE(feed.current().empty());  // no agent in the home folder

  f.folder.mkdir("home/.claude");
  feed.refresh(false);
  ASSERT_TRUE(spinUntil([&] { return collections.size() == 2; }));
  // Stops the test here if the list is empty, as the next line indexes it.
  ASSERT_EQ(feed.current().size(), 1u);
  EXPECT_EQ(feed.current()[0].status, "consent");

  // With consent and a login, the endpoint is asked through the HTTPS client.
  f.settings.set(claudeUsageConsentKey, true);
  f.folder.write("home/.claude/.credentials.json",
                 R"({"claudeAiOauth":{"accessToken":"tok","subscriptionType":"pro","expiresAt":99999999999999}})");
  feed.refresh(true);
  ASSERT_TRUE(spinUntil([&] { return !f.desktop.http.pending().empty(); }));
  // A copy, because answering takes the request off the pending list and its url is needed again
  // for the refused reply.
  auto request = f.desktop.http.pending()[0];
  EXPECT_EQ(request.url, "https://api.anthropic.com/api/oauth/usage");
  EXPECT_EQ(request.headers["Authorization"], "Bearer tok");
  EXPECT_EQ(f.calls.back(), R"(HttpClient.send["GET","https://api.anthropic.com/api/oauth/usage"])");
  platform::HttpReply reply;
  reply.status = 200;
  reply.body = kUsage;
  ASSERT_TRUE(f.desktop.http.answer(request.url, reply));
  ASSERT_TRUE(spinUntil([&] { return collections.size() == 3; }));
  // The first collection found no agent and left the empty list as it was, hence false; "consent"
  // and then "ok" each changed it.
  EXPECT_EQ(collections, (std::vector<bool>{false, true, true}));
  ASSERT_EQ(feed.current().size(), 1u);
  EXPECT_EQ(feed.current()[0].status, "ok");
  EXPECT_EQ(feed.current()[0].plan, "Pro");

  // Within 5 minutes the reading is reused, unless the refresh drops it.
  feed.refresh(false);
  ASSERT_TRUE(spinUntil([&] { return collections.size() == 4; }));
  // The clock has not been advanced, so the reading has no age yet.
  EXPECT_TRUE(f.desktop.http.pending().empty());
  feed.refresh(true);
  ASSERT_TRUE(spinUntil([&] { return !f.desktop.http.pending().empty(); }));
  platform::HttpReply refused;
  refused.status = 401;
  f.desktop.http.answer(request.url, refused);
  ASSERT_TRUE(spinUntil([&] { return collections.size() == 5; }));
  // The refusal replaces the earlier "ok" record instead of leaving it in place.
  EXPECT_EQ(feed.current()[0].status, "nodata");
}

TEST(AgentUsageFeed, ALoginThatIsALinkIsNotRead) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  Fixture f;
  AgentUsageFeed feed(f.paths(), f.settings, f.desktop.clock, f.desktop.http, f.shell);
  f.settings.set(claudeUsageConsentKey, true);
  auto real = f.folder.write("elsewhere.json", R"({"claudeAiOauth":{"accessToken":"tok"}})");
  f.folder.mkdir("home/.claude");
  fs::create_symlink(real, f.folder.path() / "home/.claude/.credentials.json");
  int collections = 0;
  const auto collectedFollowed = feed.collected.subscribe([&](bool) { ++collections; });
  feed.refresh(true);
  ASSERT_TRUE(spinUntil([&] { return collections == 1; }));
  // Meaningful because the collection has already finished: a request would be pending by now.
  EXPECT_TRUE(f.desktop.http.pending().empty());
  EXPECT_EQ(feed.current()[0].status, "nodata");
}

TEST(ReminderCompleter, CompletesOffTheMainThreadAndTellsItsSubscribers) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  std::vector<std::string> calls;
  platform::FakeDesktop desktop(
      [&](const std::string& name, const nlohmann::json& args) { calls.push_back(name + args.dump()); });
  platform::ReminderFacts todo;
  todo.id = "r1";
  desktop.calendar.setTodos({todo});
  ReminderCompleter reminders(desktop.calendar);
  int completed = 0;
  const auto completedFollowed = reminders.completed.subscribe([&] { ++completed; });
  reminders.completeReminder("r1");
  ASSERT_TRUE(spinUntil([&] { return completed == 1; }));
  // Exact equality also shows that the store was asked to complete the reminder just once.
  EXPECT_EQ(calls, (std::vector<std::string>{R"(CalendarStore.completeTodo["r1"])"}));
  EXPECT_TRUE(desktop.calendar.openTodos().empty());
}
