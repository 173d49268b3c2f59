/*
 * Checks the optional settings of the water, agent and timer widgets. An edited page is merged
 * into a stored deck, where a value that does not fit must not come through; validate() on a deck
 * changed directly has to throw for such values. The small lambdas build a single face, put it on
 * a page and hand back the first merged widget. The timer's length and start also go through an
 * encoded line and back.
 */
#include "model/LineCodec.h"
#include "model/Message.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

KESTRUNE_SELFCHECK_GROUP(181, waterAndAgentSettingChecks) {
  const Layout waterDeck = oneWidgetDeck("w", "water", 2, 1);
  const Layout agentDeck = oneWidgetDeck("a", "ai", 2, 1);
  auto water = [&](std::int64_t every) {
    auto f = faceAt("w", "water", 0, 0, 2, 1);
    f.every = every;
    return firstMerged(waterDeck, onePage(f));
  };
  auto agent = [&](std::string name, std::string id) {
    auto f = faceAt(std::move(id), "ai", 0, 0, 2, 1);
    f.agent = std::move(name);
    return firstMerged(agentDeck, onePage(f));
  };
  auto m = water(45);
  check(m && m->every == 45);
  m = water(7);
  // A merge that gives no widget passes as well: the check only rules out that the refused value
  // comes through.
  check(!m || !m->every);
  m = water(60);
  // 60 comes back unset just like 7, so after the merge the two cannot be told apart.
  check(!m || !m->every);
  m = agent("codex", "a");
  check(m && m->agent == "codex");
  m = agent("copilot", "a");
  check(!m || !m->agent);
  // This id is not in the stored deck: a widget that the edit adds must keep both its id and its
  // agent.
  m = agent("claude", "ipad-new");
  check(m && m->id == "ipad-new" && m->agent == "claude");
}

KESTRUNE_SELFCHECK_GROUP(189, focusTimerSettingChecks) {
  const Layout timerDeck = oneWidgetDeck("t", "timer", 1, 1);
  const Layout waterDeck = oneWidgetDeck("w", "water", 2, 1);
  auto lengthFacePages = [](std::int64_t length, std::string id, std::string type) {
    auto f = faceAt(std::move(id), std::move(type), 0, 0, 2, 1);
    f.length = length;
    return onePage(f);
  };
  auto startFacePages = [](std::optional<std::string> start, std::string id, std::string type) {
    auto f = faceAt(std::move(id), std::move(type), 0, 0, 2, 1);
    f.start = std::move(start);
    return onePage(f);
  };
  // A missing widget and a widget without a start both give an empty result here.
  auto mergedStart = [&](std::optional<std::string> start, std::string id, std::string type,
                         const Layout& deck) -> std::optional<std::string> {
    auto m = firstMerged(deck, startFacePages(std::move(start), std::move(id), std::move(type)));
    return m ? m->start : std::nullopt;
  };

  // 1 and 180 are the ends of the accepted range.
  for (std::int64_t length : {45, 7, 180, 1}) {
    auto m = firstMerged(timerDeck, lengthFacePages(length, "t", "timer"));
    check(m && m->length == length);
  }
  // 0 and 181 lie just outside the range. 25 lies inside it and still has to come back unset.
  for (std::int64_t length : {0, 181, -5, 1000, 25}) {
    auto m = firstMerged(timerDeck, lengthFacePages(length, "t", "timer"));
    check(!m || !m->length);
  }
  auto fresh = firstMerged(timerDeck, lengthFacePages(90, "ipad-x", "timer"));
  check(fresh && fresh->length == 90);
  auto wet = firstMerged(waterDeck, lengthFacePages(45, "w", "water"));
  check(!wet || !wet->length);

  // Takes the deck by value, so each change is made to a copy and the decks above stay as they are
  // for the next check.
  auto edited = [](Layout deck, const std::function<void(Module&)>& change) {
    change(deck.pages[0].modules[0]);
    return deck;
  };
  // The bare call is the check: a valid length must not make validate() throw.
  edited(timerDeck, [](Module& m) { m.length = 37; }).validate();
  expectThrows([&] { edited(timerDeck, [](Module& m) { m.length = 181; }).validate(); });
  expectThrows([&] { edited(waterDeck, [](Module& m) { m.length = 45; }).validate(); });

  Message deckMessage("deck");
  deckMessage.pages = lengthFacePages(45, "t", "timer");
  std::string buffer = encodeLine(deckMessage);
  auto lines = drainLines(buffer);
  check(!lines.empty() && lines[0].pages && (*lines[0].pages)[0].modules[0].length == 45);

  expectEqual(mergedStart("focus", "t", "timer", timerDeck), std::optional<std::string>("focus"));
  expectEqual(mergedStart("deck", "t", "timer", timerDeck), std::optional<std::string>("deck"));
  check(!mergedStart(std::nullopt, "t", "timer", timerDeck));
  expectEqual(mergedStart("focus", "ipad-x", "timer", timerDeck), std::optional<std::string>("focus"));
  // Unknown words and the empty text must not come through the merge, even though the timer does
  // take a start.
  for (const char* start : {"ask", "x", ""}) check(!mergedStart(std::string(start), "t", "timer", timerDeck));
  check(!mergedStart("focus", "w", "water", waterDeck));

  edited(timerDeck, [](Module& m) { m.start = "deck"; }).validate();
  expectThrows([&] { edited(timerDeck, [](Module& m) { m.start = "x"; }).validate(); });
  expectThrows([&] { edited(waterDeck, [](Module& m) { m.start = "focus"; }).validate(); });

  // Replaces the pages that carried the length; the rest of the message is used again.
  deckMessage.pages = startFacePages("focus", "t", "timer");
  buffer = encodeLine(deckMessage);
  lines = drainLines(buffer);
  check(!lines.empty() && lines[0].pages &&
        (*lines[0].pages)[0].modules[0].start == std::optional<std::string>("focus"));

  // The merge quietly leaves out an interval of 7, but a deck that already holds it must be
  // refused.
  expectThrows([&] { edited(waterDeck, [](Module& m) { m.every = 7; }).validate(); });
}

}  // namespace kestrune::selfcheck
