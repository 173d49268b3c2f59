#pragma once
// The fake desktop the real services run over in the tests and the test host: each fake
// platform backend, reporting its calls to one sink, and the folders of the agents'
// usage (a home folder without any agent unless the test says otherwise).
#include <set>
#include <string>

#include "live/AgentUsageRules.h"
#include "testing/CallSink.h"
#include "testing/FakeAccessibilityTrust.h"
#include "testing/FakeBadgeWatcher.h"
#include "testing/FakeCalendarStore.h"
#include "testing/FakeClipboard.h"
#include "testing/FakeClock.h"
#include "testing/FakeHttpClient.h"
#include "testing/FakeLocation.h"

namespace kestrune::platform {

struct FakeDesktop {
  explicit FakeDesktop(const CallSink& sink = nullptr) : clipboard(sink), http(sink), calendar(sink), location(sink) {}

  FakeClipboard clipboard;
  FakeHttpClient http;
  FakeCalendarStore calendar;
  FakeLocation location;
  FakeAccessibilityTrust trust;
  FakeBadgeWatcher badges;
  FakeClock clock{0, 1000};                // copies are stamped at time 0
  std::set<std::string> installedPlayers;  // "Music", "Spotify"
  AgentUsagePaths agentPaths;
};

}  // namespace kestrune::platform
