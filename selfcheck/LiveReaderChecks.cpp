// Processor load, weather icons, the quote of the day and the calendar's choice of
// events, all from fixed values.
#include "live/CalendarRules.h"
#include "live/QuoteRules.h"
#include "live/SystemStats.h"
#include "live/WeatherRules.h"
#include "model/DisplayTexts.h"
#include "model/TextRules.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

std::vector<std::string> eventTitles(const std::vector<EventInfo>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.title);
  return out;
}

EventInfo event(const char* title, double start, double end, bool allDay = false) {
  return EventInfo{title, start, end, allDay, std::nullopt};
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(109, liveReaderChecks) {
  // 1. Processor load from wrapping counters.
  expectEqual(cpuLoad({0, 0, 0, 0}, {30, 10, 60, 0}), std::optional<double>(0.4));
  expectEqual(cpuLoad({4294967295u, 0, 0, 0}, {9, 0, 10, 0}), std::optional<double>(0.5));
  check(!cpuLoad({1, 1, 1, 1}, {1, 1, 1, 1}));

  // 2. Weather icons.
  expectEqual(weatherIcon("clear"), std::string("sun"));
  expectEqual(weatherIcon("heavyRain"), std::string("rain"));
  expectEqual(weatherIcon("hurricane"), std::string("storm"));
  expectEqual(weatherIcon("cloudy"), std::string("cloud"));

  // 3–4. The service's reply and its refusal.
  auto good = parseReply(R"([{"q":"Well begun is half done.","a":"Aristotle","h":"<blockquote>x</blockquote>"}])");
  check(good.has_value());
  expectEqual(good->text, std::string("Well begun is half done."));
  expectEqual(good->author, std::string("Aristotle"));
  check(!parseReply(std::string(R"([{"q":"Too many requests. Obtain an API key to remove this limit.","a":")") +
                    std::string(quoteServiceHost) + R"(","h":""}])"));

  // 5. The quote rule.
  check(!makeQuote(std::string("<b>hi</b>"), std::string("A")));
  check(!makeQuote(std::string(""), std::string("A")));
  check(!makeQuote(std::string("x"), std::string("")));
  check(!makeQuote(std::string(221, 'x'), std::string("A")));
  auto cleaned = makeQuote(std::string("  a\n b\t c "), std::string(" Z "));
  check(cleaned.has_value());
  expectEqual(cleaned->text, std::string("a b c"));
  expectEqual(cleaned->author, std::string("Z"));

  // 6. Replies that are no quote list.
  check(!parseReply("not json"));
  check(!parseReply("[]"));

  // 7. A day key is ten characters.
  expectEqual(dayKey(0).size(), size_t{10});

  // 8. Timed events by start, then all-day ones; three at most.
  auto chosen = upcomingEvents({event("late", 300, 400), event("done", 0, 50), event("day", 0, 1000, true),
                                event("soon", 120, 200), event("now", 90, 150)},
                               100);
  expectEqual(eventTitles(chosen), std::vector<std::string>{"now", "soon", "late"});
}

}  // namespace kestrune::selfcheck
