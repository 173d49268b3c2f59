/*
 * Checks who hears an event as subscriptions end, move, are replaced or outlive the event, and
 * what happens when a listener changes the list in the middle of a notify. Each listener records
 * its name, so the order of calls is compared along with who was called.
 */
#include "platform/Subscribers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kestrune::platform;

TEST(Subscribers, ASubscriptionListensUntilItGoes) {
  Subscribers<int> event;
  std::vector<std::string> heard;
  auto first = event.subscribe([&](int n) { heard.push_back("first " + std::to_string(n)); });
  {
    // Ends with this block, so it hears 1 but not 2.
    const auto second = event.subscribe([&](int n) { heard.push_back("second " + std::to_string(n)); });
    event.notify(1);
  }
  event.notify(2);
  first.reset();
  event.notify(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "first 2"}));
  EXPECT_TRUE(event.empty());

  // A moved subscription keeps listening; the one it was moved from removes nothing.
  auto moved = event.subscribe([&](int n) { heard.push_back("moved " + std::to_string(n)); });
  Subscription kept = std::move(moved);
  moved.reset();
  event.notify(4);
  EXPECT_EQ(heard.back(), "moved 4");
  // Assigning over a subscription ends the one it held.
  kept = event.subscribe([&](int n) { heard.push_back("other " + std::to_string(n)); });
  event.notify(5);
  EXPECT_EQ(heard.back(), "other 5");
  // Three entries from the first part plus "moved 4" and "other 5": the replaced listener did not
  // hear 5 too.
  EXPECT_EQ(heard.size(), 5u);
}

TEST(Subscribers, ASubscriptionMayOutliveItsEvent) {
  Subscription kept;
  {
    Subscribers<> event;
    kept = event.subscribe([] {});
  }
  kept.reset();  // the list is gone: nothing to remove, nothing touched
  EXPECT_FALSE(kept);
}

namespace {
// Listeners a, b and c in that order; b does one change to the list the first time it
// runs.
struct Listeners {
  Subscribers<> event;
  std::vector<std::string> heard;
  // Declared after `event`, so the subscriptions are destroyed before it.
  std::map<std::string, Subscription> held;
  std::function<void(Listeners&)> during;

  void add(const std::string& name) {
    // The listener keeps `this`, so the object must stay where it is once names are added.
    held[name] = event.subscribe([this, name] {
      heard.push_back(name);
      // Emptied before the call, so the change happens in one round only and the next round shows
      // its lasting effect.
      if (name == "b" && during) std::exchange(during, {})(*this);
    });
  }
  std::vector<std::string> round() {
    heard.clear();
    event.notify();
    return heard;
  }
};
}  // namespace

TEST(Subscribers, ChangesMadeDuringANotify) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(Listeners&)> change;
    // The names heard in the round in which b makes the change. A removed listener that has not
    // run yet is skipped, and an added one waits for the next round.
    Names thatRound;
    Names nextRound;
  };
  const std::vector<Case> cases{
      {"removes a later one", [](Listeners& l) { l.held["c"].reset(); }, {"a", "b"}, {"a", "b"}},
      {"removes an earlier one", [](Listeners& l) { l.held["a"].reset(); }, {"a", "b", "c"}, {"b", "c"}},
      {"removes itself", [](Listeners& l) { l.held["b"].reset(); }, {"a", "b", "c"}, {"a", "c"}},
      {"adds one", [](Listeners& l) { l.add("d"); }, {"a", "b", "c"}, {"a", "b", "c", "d"}},
      {"removes a later one and adds it again",
       [](Listeners& l) {
         // The old c goes before its turn and the new one is too late for this round, so c is
         // heard again only in the next.
         l.held["c"].reset();
         l.add("c");
       },
       {"a", "b"},
       {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Listeners l;
    // The order of adding is the order of calling, which makes a the earlier and c the later
    // neighbour of b.
    for (const char* name : {"a", "b", "c"}) l.add(name);
    l.during = c.change;
    EXPECT_EQ(l.round(), c.thatRound);
    EXPECT_EQ(l.round(), c.nextRound);
  }
}
