/*
 * Runs the rules behind display switching on made-up screens, states and times, and compares the
 * results. The rules cover which screens a selection takes in, which displays changed, how long to
 * wait for them to settle, what to tell the user, how to name twins and when a hold fires. Time
 * goes in as an argument, so a check can jump 500 seconds without waiting. The hold rule gets its
 * earlier start time from the caller.
 */
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "live/DisplayHelpers.h"
#include "model/DisplayTexts.h"
#include "model/JsonCoding.h"
#include "model/WireRecords.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {

namespace {

// Seconds since the system clock's epoch, with the fraction kept.
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Pure rules only: no display is touched and no setting is read or written.
KESTRUNE_SELFCHECK_GROUP(126, displaySwitchChecks) {
  const Screen lg = sampleScreen("LG", true, true, false);
  const Screen dp = sampleScreen("DP", true, true, false);
  const Screen dpOff = sampleScreen("DP", false, true, false);
  const Screen builtIn = sampleScreen("Built-in", true, true, true);
  const Screen old = sampleScreen("Old", true, false, false);
  struct ActiveCase {
    std::vector<Screen> screens;
    std::set<std::string> ids;
    bool expected;
  };
  // A selection that takes in every active screen gives true. The built-in screen counts, so
  // {"LG"} does not cover LG and Built-in. DP with its first flag off and Old with its second flag
  // off do not count, so {"LG"} alone covers those pairs.
  const std::vector<ActiveCase> activeCases = {
      {{lg, dp}, {"LG"}, false},      {{lg, dp}, {"LG", "DP"}, true}, {{lg, dpOff}, {"LG"}, true},
      {{lg, builtIn}, {"LG"}, false}, {{lg, old}, {"LG"}, true},
  };
  for (const auto& c : activeCases) expectEqual(allActiveScreensIn(c.screens, c.ids), c.expected);

  // The record carries no display id. Either outcome is accepted below: it decodes with did empty,
  // or decoding throws.
  auto recordJson = parseJson(R"({"name":"LG","x":0,"y":0,"w":1,"h":1,"builtin":false})");
  check(recordJson.has_value());
  try {
    auto record = Displays::Record::fromJson(*recordJson);
    check(!record.did.has_value());
  } catch (const std::exception&) {
    // A record that does not decode has no id either.
  }

  using Displays::Entry;
  const std::vector<Entry> states = {{1, 10, 0}, {2, 20, 0}};
  auto extended = states;
  extended.push_back({3, 5, 0});
  struct ChangeCase {
    std::vector<Entry> second;
    std::vector<std::uint32_t> expected;
  };
  // Only ids found in both lists can be reported. A second field going from 10 to 11 reports 1 and
  // a third field going from 0 to 90 reports 2, while a display that disappeared or was added
  // reports nothing.
  const std::vector<ChangeCase> changeCases = {
      {states, {}},   {{{1, 11, 0}, {2, 20, 0}}, {1}}, {{{1, 10, 0}, {2, 20, 90}}, {2}}, {{{2, 20, 0}}, {}},
      {extended, {}},
  };
  for (const auto& c : changeCases) expectEqual(Displays::changedIDs(states, c.second), c.expected);

  const double now = nowSeconds();
  // Without an earlier time there are 10 tries; 3 seconds after one there are 40, and after 16
  // seconds it is back to 10.
  expectEqual(Displays::settleTries(now, std::nullopt), 10);
  expectEqual(Displays::settleTries(now + 3, now), 40);
  expectEqual(Displays::settleTries(now + 16, now), 10);

  check(!Displays::outcomeText({}, {}, true).has_value());
  expectEqual(Displays::outcomeText({"LG"}, {}, true), std::optional<std::string>("LG didn't turn on."));
  // Only the display's name is required in this text, so its wording can change freely.
  auto slow = Displays::outcomeText({}, {"DP"}, false);
  check(slow.has_value() && slow->find("DP") != std::string::npos);

  const std::map<std::string, std::string> unique = {{"a", "LG"}, {"b", "LG 2"}, {"c", "DELL"}};
  // The list has b before a, yet a keeps the plain "LG" and b becomes "LG 2": numbering follows
  // the id, not the list order.
  expectEqual(Displays::uniqueNames({{"b", "LG"}, {"a", "LG"}, {"c", "DELL"}}), unique);

  const double t = nowSeconds();
  // The first call only records the start. With that start passed back in, 119 seconds is too
  // short and 120 fires.
  auto first = Displays::advanceHold(true, false, std::nullopt, t);
  check(first.start == std::optional<double>(t) && !first.fire);
  check(!Displays::advanceHold(true, false, t, t + 119).fire);
  check(Displays::advanceHold(true, false, t, t + 120).fire);
  // Even after 500 seconds, a true second flag or a false first flag clears the start, so the hold
  // has to begin again.
  auto blocked = Displays::advanceHold(true, true, t, t + 500);
  check(!blocked.start && !blocked.fire);
  auto inactive = Displays::advanceHold(false, false, t, t + 500);
  check(!inactive.start && !inactive.fire);
}

}  // namespace kestrune::selfcheck
