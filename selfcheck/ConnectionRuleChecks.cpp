// The connection's idle rule, message lines in both directions, the link label, and
// the connection options.
#include <ctime>

#include "model/DisplayTexts.h"
#include "model/LineCodec.h"
#include "selfcheck/SelfCheck.h"
#include "server/Connection.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(145, connectionRuleChecks) {
  // Only the differences from n matter in the cases below; the clock just supplies a realistic
  // starting value.
  const double n = static_cast<double>(std::time(nullptr));
  struct IdleCase {
    std::optional<double> activity;
    double tick, now;
    bool cancel;
    std::optional<std::optional<double>> kept;  // outer absent: not compared
  };
  // The cases hold activity, tick, now, the expected cancel and the expected kept activity. With a
  // tick 3 seconds old, 10 seconds of silence passes and 12 cancels. When the tick itself is 30
  // seconds old, nothing is cancelled and the activity moves up to now. Without any activity even
  // 600 seconds is no reason to cancel.
  const IdleCase cases[] = {
      {std::nullopt, n, n + 600, false, std::optional<double>()},
      {n, n + 3, n + 6, false, std::nullopt},
      {n, n + 7, n + 10, false, std::nullopt},
      {n, n + 9, n + 12, true, std::nullopt},
      {n, n, n + 30, false, std::optional<double>(n + 30)},
  };
  for (const auto& c : cases) {
    auto decision = idleCheck(c.activity, c.tick, c.now);
    expectEqual(decision.cancel, c.cancel);
    if (c.kept) expectEqual(decision.lastActivity, *c.kept);
  }

  Message ping("ping");
  ping.value = 1234.5;
  Message pong("pong");
  pong.value = 1234.5;
  // Both lines share one buffer, so drainLines has to split them and keep their order.
  std::string buffer = encodeLine(ping) + encodeLine(pong);
  auto lines = drainLines(buffer);
  expectEqual(lines.size(), 2u);
  expectEqual(lines[0].type, std::string("ping"));
  expectEqual(lines[1].type, std::string("pong"));
  for (const auto& m : lines) expectEqual(m.value, std::optional<double>(1234.5));

  expectEqual(linkSuffix("Mac", std::nullopt), std::string("Mac"));
  expectEqual(linkSuffix("Mac", false), std::string("Mac \u00B7 USB"));
  expectEqual(linkSuffix("Mac", true), std::string("Mac \u00B7 Wi-Fi"));

  [[maybe_unused]] auto options = linkParameters();
}

}  // namespace kestrune::selfcheck
