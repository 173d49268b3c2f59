// The readers of the agents' files over fixture home and data folders: the newest Codex
// log, and the collection of both agents with the endpoint's cache.
#include <gtest/gtest.h>

#include "services/AgentUsageReaders.h"
#include "testing/FakeClock.h"
#include "testing/MemorySettingsStore.h"
#include "tests/TestSupport.h"

using namespace kestrune;
using kestrune::testing::TempFolder;

namespace {

AgentUsage codexOk(std::optional<double> session, std::optional<double> sessionReset, std::optional<double> weekly,
                   std::optional<double> weeklyReset, std::optional<std::string> plan = std::nullopt) {
  AgentUsage u = agentStatusRecord("codex", "ok", plan);
  u.session = session;
  u.sessionReset = sessionReset;
  u.weekly = weekly;
  u.weeklyReset = weeklyReset;
  return u;
}

}  // namespace

TEST(AgentUsageReaders, CodexFolderWalk) {
  TempFolder home;
  EXPECT_EQ(readCodex(home.path()), std::nullopt);  // no sessions folder
  const std::string good = R"({"rate_limits":{"primary":{"used_percent":20}}})";
  const std::string incomplete = R"({"rate_limits":{"primary":{},"secondary":{"resets_at":5}}})";
  home.write(".codex/sessions/2025/12/31/rollout-a.jsonl", good + "\n");
  home.write(".codex/sessions/2026/01/02/rollout-a.jsonl", good + "\n" + incomplete + "\n\n");
  home.write(".codex/sessions/2026/01/02/rollout-b.jsonl", "{\"other\":1}\n" + good + "\n" + incomplete + "\n");
  home.write(".codex/sessions/2026/01/02/zz-notes.txt", good);
  home.write(".codex/sessions/.hidden/9/9/x.jsonl", "{}");
  // The last complete line of the greatest log of the newest day.
  EXPECT_EQ(readCodex(home.path()), codexOk(0.2, {}, {}, {}));

  // A newer day without logs hides the older days.
  home.mkdir(".codex/sessions/2026/01/03");
  EXPECT_EQ(readCodex(home.path()), std::nullopt);

  // Only the last 64 KiB are read.
  TempFolder other;
  other.write(".codex/sessions/2026/01/01/a.jsonl", good + "\n" + std::string(70000, 'x') + "\n");
  EXPECT_EQ(readCodex(other.path()), std::nullopt);
  // A folder that merely looks like a log.
  other.mkdir(".codex/sessions/2026/01/01/z.jsonl");
  EXPECT_EQ(readCodex(other.path()), std::nullopt);
}

TEST(AgentUsageReaders, Collection) {
  TempFolder home, data;
  platform::MemorySettingsStore settings;
  platform::FakeClock clock;
  int fetches = 0;
  std::optional<AgentUsage> endpointAnswer;
  AgentUsagePaths paths{home.path(), data.path() / "Kestrune/claude-usage.json",
                        data.path() / "Orbelin/claude-usage.json"};
  AgentUsageCollector collector(paths, settings, clock, [&] {
    ++fetches;
    return endpointAnswer;
  });

  EXPECT_TRUE(collector.collect().empty());  // neither agent installed
  home.mkdir(".codex");
  home.mkdir(".claude");
  // No file, consent never answered: "consent"; Codex without logs: "nodata".
  EXPECT_EQ(collector.collect(),
            (std::vector<AgentUsage>{agentStatusRecord("claude", "consent"), agentStatusRecord("codex", "nodata")}));
  // A file that yields nothing falls through, without trying the old folder.
  data.write("Kestrune/claude-usage.json", "{}");
  data.write("Orbelin/claude-usage.json", R"({"five_hour":{"utilization":10}})");
  EXPECT_EQ(collector.readClaude().status, "consent");
  // An unreadable new file: the old folder.
  std::filesystem::remove(paths.usageFile);
  EXPECT_EQ(collector.readClaude().session, 0.1);
  std::filesystem::remove(paths.legacyUsageFile);

  // With consent: the endpoint at most once per 300 s, also while it fails.
  settings.set(claudeUsageConsentKey, true);
  EXPECT_EQ(collector.readClaude(), agentStatusRecord("claude", "nodata"));
  clock.advance(299);
  EXPECT_EQ(collector.readClaude(), agentStatusRecord("claude", "nodata"));
  EXPECT_EQ(fetches, 1);
  endpointAnswer = agentStatusRecord("claude", "stale", "Pro");
  clock.advance(1);
  EXPECT_EQ(collector.readClaude(), *endpointAnswer);
  EXPECT_EQ(fetches, 2);
  collector.clearClaudeCache();
  collector.readClaude();
  EXPECT_EQ(fetches, 3);

  settings.set(claudeUsageConsentKey, "yes");  // not a flag: never answered
  EXPECT_EQ(claudeUsageConsent(settings), std::nullopt);
  EXPECT_EQ(collector.readClaude().status, "consent");

  AgentUsageBoard board;
  EXPECT_FALSE(board.apply({}));
  auto list = collector.collect();
  EXPECT_TRUE(board.apply(list));
  EXPECT_FALSE(board.apply(list));
  EXPECT_TRUE(board.apply({}));
}
