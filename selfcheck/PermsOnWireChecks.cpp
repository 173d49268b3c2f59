// Permission rows and the optional live flags on the wire.
#include "model/LineCodec.h"
#include "model/ValueBounds.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {
namespace {

// Runs from a up to but not including b, giving each row its own id. The 99-character titles are
// meant to exceed the bound.
std::vector<PermRow> longTitlePermRows(int a, int b) {
  std::vector<PermRow> rows;
  for (int i = a; i < b; ++i) rows.push_back({"r" + std::to_string(i), std::string(99, 't'), true});
  return rows;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(184, permsOnWireChecks) {
  Message perms("perms");
  // Both bounds are hit at once: 20 rows are cut to 10 and a title of 99 characters to 60. The
  // rows are shortened, not refused.
  perms.perms = longTitlePermRows(0, 20);
  Message bounded = sanitizeMessage(perms);
  check(bounded.perms && bounded.perms->size() == 10);
  expectEqual((*bounded.perms)[0].title.size(), 60u);

  const PermRow location{"location", "Location", false};
  Message one("perms");
  one.perms = std::vector<PermRow>{location};
  auto back = throughLine(one);
  check(back && back->perms && *back->perms == std::vector<PermRow>{location});

  // A message without the key must decode to no rows at all, which differs from an empty list.
  if (auto deck = decodeMessage(R"({"type":"deck"})")) check(!deck->perms);
  auto older = olderLive();
  if (older) check(!older->location);

  Message live("live");
  live.live = LiveState{};
  // False must arrive as false: an encoder that skipped false values would turn a known answer
  // into an absent one.
  live.live->location = false;
  back = throughLine(live);
  check(back && back->live && back->live->location == std::optional<bool>(false));

  // A fresh state drops the location flag set above, so this trip tests weatherFailed by itself.
  live.live = LiveState{};
  live.live->weatherFailed = true;
  back = throughLine(live);
  check(back && back->live && back->live->weatherFailed == std::optional<bool>(true));

  if (older) check(!older->weatherFailed);
}

}  // namespace kestrune::selfcheck
