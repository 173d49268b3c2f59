// The water reminder's due rule and the rule that a polled track continues the one
// already sent. Every time is a fixed instant.
#include "live/NowPlayingRules.h"
#include "model/DisplayTexts.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

bool waterDue(double start, int intervalMinutes, double now) { return now - start >= intervalMinutes * 60.0; }

Track playing(double position, bool isPlaying) { return Track{"A", "B", position, 200, isPlaying, std::nullopt}; }

}  // namespace

KESTRUNE_SELFCHECK_GROUP(182, trackSmoothingChecks) {
  const double S = 1'000'000, R = 2'000'000;
  // 1–3. The due rule.
  check(!waterDue(S, 60, S + 3540));
  check(waterDue(S, 60, S + 3600));
  check(waterDue(S, 30, S + 1800));

  // 4–5. The first reminder falls ten minutes after the widget starts.
  const double W = waterStart(S, 45);
  check(!waterDue(W, 45, S + 599));
  check(waterDue(W, 45, S + 600));

  // 6–9. Track in step.
  const Track t1 = playing(10, true), t2 = playing(13.5, true), t3 = playing(60, true), t4 = playing(13, false);
  check(trackInStep(t1, R, t2, R + 3));
  check(!trackInStep(t1, R, t3, R + 3));
  check(!trackInStep(t1, R, t4, R + 3));
  check(!trackInStep(std::nullopt, R, t1, R));
}

}  // namespace kestrune::selfcheck
