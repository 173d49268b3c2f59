// The readers of AI-agent usage (one Codex log line, the Claude usage document) and
// the reset text the AI widget shows.
#include "live/AgentUsageRules.h"
#include "model/DisplayTexts.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

// Both parsers give the used share as a fraction of 1 and the resets as seconds since 1970, so the
// expected values below are converted from the percentages and dates in the samples.
KESTRUNE_SELFCHECK_GROUP(110, agentUsageChecks) {
  const std::string codexLine =
      R"({"timestamp":"x","payload":{"type":"token_count","rate_limits":{"limit_id":"codex","primary":{"used_percent":54.0,"window_minutes":300,"resets_at":1795328791},"secondary":{"used_percent":94.0,"window_minutes":10080,"resets_at":1795748220},"plan_type":"plus"}}})";
  // One reset time has milliseconds and a numeric offset, the other has neither and ends in Z;
  // both must be readable. The 12 covers a percentage written as an integer.
  const std::string claudeUtilization =
      R"({"five_hour":{"utilization":90.0,"resets_at":"2026-11-27T13:00:00.000+00:00"},"seven_day":{"utilization":12,"resets_at":"2026-12-01T00:00:00Z"}})";
  const std::string claudeConnector =
      R"({"five_hour":{"used_percentage":42.5,"resets_at":"2026-11-27T13:00:00.000Z"},"seven_day":null,"captured_at":"2026-11-27T10:00:00.000Z"})";

  // 1. A Codex line.
  auto codex = parseCodexLine(codexLine);
  check(codex.has_value());
  expectEqual(codex->session, std::optional<double>(0.54));
  expectEqual(codex->weekly, std::optional<double>(0.94));
  expectEqual(codex->sessionReset, std::optional<double>(1795328791));
  expectEqual(codex->weeklyReset, std::optional<double>(1795748220));
  expectEqual(codex->plan, std::optional<std::string>("Plus"));

  // 2. Lines without usage.
  expectEqual(parseCodexLine(R"({"rate_limits":null})"), std::optional<AgentUsage>());
  // Text that isn't JSON gives an empty result, as a null rate_limits does, rather than an
  // exception.
  expectEqual(parseCodexLine("junk"), std::optional<AgentUsage>());

  // 3. Claude with utilization and a plan.
  auto claude = parseClaudeUsage(claudeUtilization, std::string("Pro"));
  check(claude.has_value());
  expectEqual(claude->session, std::optional<double>(0.9));
  expectEqual(claude->weekly, std::optional<double>(0.12));
  check(claude->sessionReset.has_value() && claude->weeklyReset.has_value());
  expectEqual(claude->plan, std::optional<std::string>("Pro"));

  // 4. No window.
  expectEqual(parseClaudeUsage("{}", std::nullopt), std::optional<AgentUsage>());

  // 5. The connector's form.
  auto connector = parseClaudeUsage(claudeConnector, std::nullopt);
  check(connector.has_value());
  expectEqual(connector->session, std::optional<double>(0.425));
  // A null window leaves its own share empty while the other window is still read.
  check(!connector->weekly.has_value());
  // 13:00 UTC on that day is 20784 * 86400 + 46800 = 1795784400.
  expectEqual(connector->sessionReset, std::optional<double>(1795784400));
  expectEqual(connector->status, std::string("ok"));

  // 6–7. A cut-off document, and null windows.
  expectEqual(parseClaudeUsage(claudeConnector.substr(0, 30), std::nullopt), std::optional<AgentUsage>());
  // One null window is accepted above, but with both null there is no usage to report.
  expectEqual(parseClaudeUsage(R"({"five_hour":null,"seven_day":null})", std::nullopt), std::optional<AgentUsage>());

  // 8. The reset text.
  expectEqual(untilText(1900.0, 100), std::optional<std::string>("30m"));
  // 15220 - 100 leaves 15120 seconds: 4 hours (14400) and 12 minutes (720).
  expectEqual(untilText(15220.0, 100), std::optional<std::string>("4h 12m"));
  // 601200 seconds are 6 days (518400) and 23 hours (82800).
  expectEqual(untilText(601300.0, 100), std::optional<std::string>("6d 23h"));
  // A reset that passed 50 seconds ago gives no text.
  check(!untilText(50.0, 100));
}

}  // namespace kestrune::selfcheck
