// Line framing of messages, live snapshots through one line, older snapshots, and the
// bounds of the weather.
#include <cstring>

#include "model/LineCodec.h"
#include "model/ValueBounds.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {
namespace {

// High and low both equal the temperature, so the three readings agree and a case needs to set
// just the fields it is about. The optional parts, such as feels, uv, minutes and the marks, stay
// unset.
LiveState weatherOnly(double t, const char* condition) {
  LiveState s;
  WeatherInfo w;
  w.temp = t;
  w.high = t;
  w.low = t;
  w.condition = condition;
  w.icon = "sun";
  s.weather = w;
  return s;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(103, messageLineChecks) {
  // A whole line followed by the first 11 bytes of the next.
  Message press("press");
  press.id = "x";
  // The tail has no line end, so it must not be decoded yet: draining returns the one whole
  // message and leaves those 11 bytes in the buffer for the next read.
  std::string buffer = encodeLine(press) + R"({"type":"pr)";
  auto first = drainLines(buffer);
  expectEqual(first.size(), 1u);
  expectEqual(first[0].id, std::optional<std::string>("x"));
  expectEqual(buffer, std::string(R"({"type":"pr)"));

  // The rest of that line, then a line that is no JSON.
  std::string rest = "ess\",\"id\":\"y\"}\nnot json\n";
  expectEqual(rest.size(), 24u);
  // Appending completes the held-back tail: {"type":"pr plus ess","id":"y"} is one press message
  // with id y. The second line ends properly but does not parse, so it yields no message, yet it
  // must still leave the buffer or it would be met again on the next drain.
  buffer += rest;
  auto second = drainLines(buffer);
  expectEqual(second.size(), 1u);
  expectEqual(second[0].id, std::optional<std::string>("y"));
  check(buffer.empty());

  Message live("live");
  live.live = firstLive();
  // The whole state is compared, so a field set by firstLive that either encoding or decoding
  // leaves out fails here. The fixture has to return an equal state on each call.
  auto back = throughLine(live);
  check(back && back->live && *back->live == firstLive());

  // Pins the length of the older text, so an accidental edit to the fixture is noticed before the
  // checks on its absent fields lose their meaning.
  check(std::strlen(olderLiveJSON()) == 143);
  auto older = olderLive();
  if (older)
    check(older->weather && !older->weather->hours && !older->weather->rain && !older->battery && !older->disk);

  live.live = weatherLive();
  back = throughLine(live);
  check(back && back->live && *back->live == weatherLive());

  if (older) check(!older->weather->feels && !older->weather->minutes && !older->weather->markLight);

  // One state breaks several bounds at once, and the outcomes differ. A feels value that is not a
  // number is dropped, uv 99 is lowered to 20, and 200 minutes of 500 become 60 entries, the first
  // of them 100.
  LiveState a = weatherOnly(20, "x");
  a.weather->high = 24;
  a.weather->low = 15;
  a.weather->feels = std::nan("");
  a.weather->uv = 99;
  a.weather->minutes = std::vector<std::int64_t>(200, 500);
  // This mark has plain http on apple.com and the next has https on another host; neither address
  // may survive.
  a.weather->markLight = "http://apple.com/a.png";
  a.weather->markDark = "https://attackers.io/a.png";
  LiveState boundedA = sanitizeLive(a);
  check(boundedA.weather.has_value());
  check(!boundedA.weather->feels);
  expectEqual(boundedA.weather->uv, std::optional<std::int64_t>(20));
  check(boundedA.weather->minutes && boundedA.weather->minutes->size() == 60 &&
        boundedA.weather->minutes->front() == 100);
  check(!boundedA.weather->markLight);
  check(!boundedA.weather->markDark);

  // The counterpart to the refused marks: an https address on an apple.com subdomain must come
  // through, so a rule that dropped every address would fail here.
  LiveState b = weatherOnly(1, "x");
  b.weather->legal = "https://weatherkit.apple.com/legal-attribution.html";
  LiveState boundedB = sanitizeLive(b);
  check(boundedB.weather && boundedB.weather->legal);

  LiveState c = weatherOnly(1, "x");
  // Here apple.com stands only in the path while the host is another one, so a plain text search
  // for the name would wrongly accept it. Losing the whole weather also satisfies the check below.
  c.weather->legal = "https://examples.com/apple.com";
  LiveState boundedC = sanitizeLive(c);
  check(!boundedC.weather || !boundedC.weather->legal);
}

}  // namespace kestrune::selfcheck
