/*
 * Checks how usage figures are read from text: Codex figures from JSON log lines, Claude figures
 * from a usage reply fetched after a login has been parsed. A parser gives either a whole record,
 * compared field for field with one built here, or nullopt when the text holds nothing usable.
 * Percentages become fractions and dates become seconds since 1970. The current time and the
 * network call are passed in, so no result depends on a clock or a connection.
 */
#include <gtest/gtest.h>

#include "live/AgentUsageRules.h"

using namespace kestrune;

namespace {

// Starts from the record that agentStatusRecord gives, so a field not set here must also match
// what the parser leaves in it.
AgentUsage codexOk(std::optional<double> session, std::optional<double> sessionReset, std::optional<double> weekly,
                   std::optional<double> weeklyReset, std::optional<std::string> plan = std::nullopt) {
  AgentUsage u = agentStatusRecord("codex", "ok", plan);
  u.session = session;
  u.sessionReset = sessionReset;
  u.weekly = weekly;
  u.weeklyReset = weeklyReset;
  return u;
}

const char* codexLine =
    R"({"timestamp":"x","payload":{"type":"token_count","rate_limits":{"limit_id":"codex","primary":{"used_percent":54.0,"window_minutes":300,"resets_at":1795328791},"secondary":{"used_percent":94.0,"window_minutes":10080,"resets_at":1795748220},"plan_type":"plus"}}})";

}  // namespace

// One window with a numeric used_percent is enough for a record. A percentage given as text does
// not count, while a plan or reset time of the wrong type is dropped and the rest kept.
TEST(AgentUsageRules, CodexLines) {
  struct Case {
    std::string line;
    std::optional<AgentUsage> usage;
  };
  // The search for rate_limits goes past a null: with null at the top and an object under "x", the
  // inner used_percent of 1 gives 0.01. Plan names get a capital on each word, so "team plan"
  // becomes "Team Plan".
  const Case cases[] = {
      {codexLine, codexOk(0.54, 1795328791, 0.94, 1795748220, "Plus")},
      {R"({"rate_limits":{"primary":{"used_percent":42,"resets_at":100}}})", codexOk(0.42, 100, {}, {})},
      {R"({"a":{"b":{"rate_limits":{"secondary":{"used_percent":5},"plan_type":7}}}})", codexOk({}, {}, 0.05, {})},
      {R"({"rate_limits":{"primary":{"used_percent":"1"},"secondary":{}}})", std::nullopt},
      {R"({"rate_limits":null})", std::nullopt},
      {R"({"rate_limits":null,"x":{"rate_limits":{"primary":{"used_percent":1}}}})", codexOk(0.01, {}, {}, {})},
      {R"({"rate_limits":[1]})", std::nullopt},
      {R"([{"y":1},{"rate_limits":{"primary":{"used_percent":1,"resets_at":"soon"}}}])", codexOk(0.01, {}, {}, {})},
      {R"({"rate_limits":{"primary":{"used_percent":1},"plan_type":"team plan"}})",
       codexOk(0.01, {}, {}, {}, "Team Plan")},
      {"junk", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCodexLine(c.line), c.usage) << c.line;
}

TEST(AgentUsageRules, FindValueSurvivesDeepNesting) {
  // Deep enough to overflow a recursive search on a thread's stack.
  const int depth = 200000;
  // The limits sit inside 200000 nested objects, so parsing, searching and freeing the tree must
  // all cope with that depth.
  std::string deep;
  for (int i = 0; i < depth; ++i) deep += "{\"a\":";
  deep += R"({"rate_limits":{"primary":{"used_percent":10}}})";
  for (int i = 0; i < depth; ++i) deep += "}";
  EXPECT_EQ(parseCodexLine(deep), codexOk(0.1, {}, {}, {}));
  // Nested arrays without any object: the search has to reach the bottom and still end with no
  // result.
  std::string arrays(depth, '[');
  arrays += std::string(depth, ']');
  EXPECT_EQ(parseCodexLine(arrays), std::nullopt);

  // Search order: an object's own key, then its values in order, depth first.
  auto json = Json::parse(R"([{"k":null,"x":[{"k":1}]},{"k":2}])");
  // The first object's own "k" is null and is passed over; the search then goes down into "x" and
  // finds 1 before it gets to the 2 in the next array element.
  const Json* hit = findValue(json, "k");
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(*hit, 1);
}

// The percentage may be called utilization or used_percentage. A utilization that is present but
// null is not replaced by the other name, so that reply gives nothing. An unreadable reset time
// costs only the reset time, not the percentage.
TEST(AgentUsageRules, ClaudeUsage) {
  auto claude = [](std::optional<double> s, std::optional<double> sr, std::optional<double> w, std::optional<double> wr,
                   std::optional<std::string> plan = std::nullopt) {
    AgentUsage u = agentStatusRecord("claude", "ok", plan);
    u.session = s;
    u.sessionReset = sr;
    u.weekly = w;
    u.weeklyReset = wr;
    return u;
  };
  struct Case {
    std::string bytes;
    std::optional<std::string> plan;
    std::optional<AgentUsage> usage;
  };
  const std::string connector =
      R"({"five_hour":{"used_percentage":42.5,"resets_at":"2026-11-27T13:00:00.000Z"},"seven_day":null,"captured_at":"2026-11-27T10:00:00.000Z"})";
  // The cut connector text is invalid JSON and gives nullopt, as do replies where both windows are
  // null or absent. 15:00:00.250 at +02:00 is 13:00:00.25 UTC, hence 1795784400.25.
  const Case cases[] = {
      {R"({"five_hour":{"utilization":90.0,"resets_at":"2026-11-27T13:00:00.000+00:00"},"seven_day":{"utilization":12,"resets_at":"2026-12-01T00:00:00Z"}})",
       "Pro", claude(0.9, 1795784400, 0.12, 1796083200, "Pro")},
      {connector, std::nullopt, claude(0.425, 1795784400, {}, {})},
      {connector.substr(0, 30), std::nullopt, std::nullopt},
      {"{}", std::nullopt, std::nullopt},
      {R"({"five_hour":null,"seven_day":null})", std::nullopt, std::nullopt},
      {R"({"five_hour":{"utilization":null,"used_percentage":30}})", std::nullopt, std::nullopt},
      {R"({"five_hour":{"utilization":12.5,"resets_at":"2026-11-27T15:00:00.250+02:00"}})", std::nullopt,
       claude(0.125, 1795784400.25, {}, {})},
      {R"({"seven_day":{"utilization":1,"resets_at":"tomorrow"}})", std::nullopt, claude({}, {}, 0.01, {})},
      {R"([1])", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseClaudeUsage(c.bytes, c.plan), c.usage) << c.bytes;
}

TEST(AgentUsageRules, InternetDates) {
  // The offset is subtracted to reach UTC: 13:00:00.5 at -01:30 is 14:30:00.5, which is 5400.5
  // seconds after 13:00. A zone, the "T" and digits after a dot are required, nothing may follow
  // the zone, and the day must exist in that year, so 29 February passes for 2024 and fails for
  // 2023.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"2026-11-27T13:00:00Z", 1795784400},
      {"2026-11-27T13:00:00.000Z", 1795784400},
      {"2026-11-27T13:00:00.5-01:30", 1795784400 + 5400.5},
      {"2026-11-27T13:00:00+0000", 1795784400},
      {"1970-01-01T00:00:00Z", 0},
      {"2024-02-29T00:00:00Z", 1709164800},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2026-11-27T13:00:00", std::nullopt},
      {"2026-11-27 13:00:00Z", std::nullopt},
      {"2026-11-27T13:00:00.Z", std::nullopt},
      {"2026-13-01T00:00:00Z", std::nullopt},
      {"2026-11-27T13:00:00Zjunk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(parseInternetDate(text), seconds) << text;
}

// The tail is searched for the last line that yields a record, so a newer line without any
// percentage does not hide an older usable one.
TEST(AgentUsageRules, LastUsageLineOfALogsEnd) {
  const std::string good = R"({"rate_limits":{"primary":{"used_percent":20}}})";
  const std::string incomplete = R"({"rate_limits":{"primary":{},"secondary":{"resets_at":5}}})";
  struct Case {
    const char* name;
    std::string tail;
    std::optional<AgentUsage> usage;
  };
  // A tail can begin in the middle of a line: without its first five characters the good line is
  // no longer JSON and is skipped. Bytes that are not UTF-8 spoil only their own line, and the
  // last line needs no newline.
  const Case cases[] = {
      {"empty", "", std::nullopt},
      {"one line without an end", good, codexOk(0.2, {}, {}, {})},
      {"the last complete line wins over an incomplete one", good + "\n" + incomplete + "\n\n",
       codexOk(0.2, {}, {}, {})},
      {"lines without limits are passed over", "{\"other\":1}\n" + good + "\n{\"more\":2}\n", codexOk(0.2, {}, {}, {})},
      {"a line cut at the start of the tail", good.substr(5) + "\n", std::nullopt},
      {"invalid bytes around it", "\xff\xfe\n" + good + "\n\xc3", codexOk(0.2, {}, {}, {})},
  };
  for (const auto& c : cases) EXPECT_EQ(lastCodexUsage(c.tail), c.usage) << c.name;
}

TEST(AgentUsageRules, LoginAndEndpoint) {
  // expiresAt is in milliseconds in the login text and in seconds in the result: 2000000 becomes
  // 2000.
  auto login =
      parseClaudeLogin(R"({"claudeAiOauth":{"accessToken":"t0k","subscriptionType":"max","expiresAt":2000000}})");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->plan, "Max");
  EXPECT_EQ(login->expiresAt, 2000.0);
  // The bearer header is expected first in the list, so its position matters here as well as its
  // text.
  EXPECT_EQ(claudeUsageHeaders(*login)[0].second, "Bearer t0k");
  // A login without an access token is no login, even when it names a plan.
  EXPECT_EQ(parseClaudeLogin(R"({"claudeAiOauth":{"subscriptionType":"max"}})"), std::nullopt);
  EXPECT_EQ(parseClaudeLogin("[]"), std::nullopt);

  int requests = 0;
  // The first callable supplies the login text, the second stands for the request and returns
  // status and body. It counts its calls through a reference, so the test can tell a skipped
  // request from a failed one.
  ClaudeEndpoint endpoint{
      [] {
        return std::optional<std::string>(
            R"({"claudeAiOauth":{"accessToken":"t","subscriptionType":"pro","expiresAt":2000000}})");
      },
      [&](const ClaudeLogin&) {
        ++requests;
        return std::optional<std::pair<int, std::string>>({200, R"({"five_hour":{"utilization":50}})"});
      }};
  // Expired: "stale" with the plan, no request.
  EXPECT_EQ(fetchClaudeUsage(endpoint, 2001), agentStatusRecord("claude", "stale", "Pro"));
  EXPECT_EQ(requests, 0);
  // One second before the expiry at 2000 the request is made, and the plan comes from the login
  // because the reply has none.
  auto fresh = fetchClaudeUsage(endpoint, 1999);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->session, 0.5);
  EXPECT_EQ(fresh->plan, "Pro");
  // The status decides before the body: a 401 gives nothing although its body holds a readable
  // percentage.
  EXPECT_EQ(claudeUsageFromReply(*login, 401, std::string("{\"five_hour\":{\"utilization\":1}}")), std::nullopt);
}
