// Bounds on every value that crosses the link: in-range decks and snapshots pass
// unchanged, faces come back onto the grid, extreme numbers are brought into range,
// and a message that cannot be written reaches the other side as nothing. The last
// group of the run.
#include <climits>
#include <cmath>

#include "model/DeckFaces.h"
#include "model/DisplayTexts.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"
#include "model/ValueBounds.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/TemplatesFolder.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {
namespace {

bool endsWithin(std::int64_t at, std::int64_t size, std::int64_t limit) {
  std::int64_t end = 0;
  return !__builtin_add_overflow(at, size, &end) && end <= limit;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(190, wireBoundsChecks) {
  std::vector<const Layout*> decks = {&starterDeck()};
  for (const auto& [id, deck] : templateDecks()) decks.push_back(&deck);
  for (const Layout* deck : decks) {
    Message m("deck");
    m.pages = pageFaces(deck->pages);
    expectEqual(sanitizeMessage(m).pages, m.pages);
  }

  for (const LiveState& sample : {firstLive(), weatherLive()}) {
    Message m("live");
    m.live = sample;
    Message bounded = sanitizeMessage(m);
    check(bounded.live && *bounded.live == sample);
  }

  for (std::int64_t v : {INT64_MAX, INT64_MIN, std::int64_t{0}, std::int64_t{-1}, std::int64_t{9}}) {
    ModuleFace f = clampModuleFace(ipad::faceAt("h", "key", v, v, v, v));
    check(f.w >= 1 && f.h >= 1 && f.x >= 0 && f.y >= 0);
    check(endsWithin(f.x, f.w, 8) && endsWithin(f.y, f.h, 6));
  }

  ModuleFace timer = ipad::faceAt("t", "timer", 0, 0, 2, 2);
  timer.length = INT64_MAX;
  check(!clampModuleFace(timer).length);
  timer.length = 0;
  check(!clampModuleFace(timer).length);
  ModuleFace water = ipad::faceAt("w", "water", 0, 0, 2, 2);
  water.every = INT64_MAX;
  check(!clampModuleFace(water).every);
  water.every = 45;
  expectEqual(clampModuleFace(water).every, std::optional<std::int64_t>(45));

  LiveState extreme;
  extreme.volume = -5;
  extreme.todos = std::vector<TodoItem>{{"1", "t", 1e300, {}, {}, {}}};
  extreme.todoCount = INT64_MIN;
  extreme.battery = 99;
  extreme.disk = std::nan("");
  extreme.cpu = 1e300;
  extreme.mem = -1;
  extreme.track = Track{"t", "a", -1e300, 1e300, true, std::nullopt};
  LiveState b = sanitizeLive(extreme);
  expectEqual(b.volume, std::optional<double>(0));
  expectEqual(b.battery, std::optional<double>(1));
  check(!b.disk);
  expectEqual(b.cpu, std::optional<double>(1));
  expectEqual(b.mem, std::optional<double>(0));
  expectEqual(b.todoCount, std::optional<std::int64_t>(0));
  check(b.todos && !b.todos->empty() && (*b.todos)[0].due == std::optional<double>(1e12));
  check(b.track && b.track->duration == 1e12);
  check(!trackKey(*b.track).empty());

  LiveState usage;
  usage.agents = std::vector<AgentUsage>{{"claude", "C", std::nullopt, 9, 1e300, -2, HUGE_VAL, "ok"}};
  LiveState u = sanitizeLive(usage);
  check(u.agents && !u.agents->empty());
  const AgentUsage& a = (*u.agents)[0];
  expectEqual(a.session, std::optional<double>(1));
  expectEqual(a.weekly, std::optional<double>(0));
  expectEqual(a.sessionReset, std::optional<double>(1e12));
  check(!a.weeklyReset);
  (void)untilText(a.sessionReset, 0);  // must give its text without failing

  Message clip("clipboard");
  clip.clips = std::vector<ClipItem>{{"c", "p", -1e300}};
  Message boundedClip = sanitizeMessage(clip);
  check(boundedClip.clips && (*boundedClip.clips)[0].time == -1e12);

  Message pong("pong");
  pong.value = std::nan("");
  std::string line = encodeLine(pong);
  check(drainLines(line).empty());

  // Positions at the ends of the integer range are refused, never wrapped.
  Layout timerDeck = ipad::oneWidgetDeck("t", "timer", 1, 1);
  timerDeck.pages[0].modules[0].x = INT64_MAX;
  expectThrows([&] { timerDeck.validate(); });
  timerDeck.pages[0].modules[0].x = 0;
  timerDeck.pages[0].modules[0].y = INT64_MIN;
  expectThrows([&] { timerDeck.validate(); });

  // The end of the run: naming the templates folder registers its removal even when no
  // group used it, so a folder left by a template save never outlives a successful run.
  (void)templatesFolder();
}

}  // namespace kestrune::selfcheck
