#pragma once
// Every desktop service as a fake, reporting to one sink, and the program's real
// services built over them: what the test host and the server tests run, so that the
// rules they exercise are the program's own.
#include <cstdint>

#include "actions/ActionPlatform.h"
#include "live/NowPlayingRules.h"
#include "platform/SettingsStore.h"
#include "platform/linux/ProcSystemMeters.h"
#include "selfcheck/QuietDesktop.h"
#include "server/Neighbours.h"
#include "services/AgentUsageReaders.h"
#include "testing/CallSink.h"
#include "testing/DesktopBackends.h"
#include "testing/FakeAccessibilityTrust.h"
#include "testing/FakeAppearance.h"
#include "testing/FakeAudioDevices.h"
#include "testing/FakeBadgeWatcher.h"
#include "testing/FakeCalendarStore.h"
#include "testing/FakeClipboard.h"
#include "testing/FakeClock.h"
#include "testing/FakeHttpClient.h"
#include "testing/FakeKeyPoster.h"
#include "testing/FakeLauncher.h"
#include "testing/FakeLocation.h"
#include "testing/FakeMediaPlayers.h"
#include "testing/FakeMenuReader.h"
#include "testing/FakeProcessRunner.h"
#include "testing/FakeSession.h"
#include "testing/FakeWorkspace.h"
#include "testing/QuietReads.h"

namespace kestrune::testing {
class ReportingLive;
}

namespace kestrune::platform {

// The action backends (`keys` … `processes`) and the action platform over them, the
// services over these fakes in this process, are the program's own desktop shape.
struct FakeDesktop
    : selfcheck::ActionDesktop<FakeKeyPoster, FakeLauncher, FakeAudioDevices, FakeMediaPlayers, FakeSession,
                               FakeAppearance, FakeWorkspace, FakeMenuReader, FakeProcessRunner> {
  explicit FakeDesktop(const CallSink& sink = nullptr);

  // Every backend a fake.
  DesktopBackends backends();

  FakeClipboard clipboard;
  FakeHttpClient http;
  FakeCalendarStore calendar;
  FakeLocation location;
  FakeAccessibilityTrust trust;
  FakeBadgeWatcher badges;
  FakeClock clock{0, 1000};  // clipboard copies are stamped at time 0
  // The live engine's clock: its readers run again only when the test moves it on.
  FakeClock liveClock{0, 1000};
  // What the live engine reads the sound, the players and the appearance through:
  // unreported reads.
  testing::QuietAudioDevices quietAudio{audio};
  testing::QuietMediaPlayers quietPlayers{players};
  testing::QuietAppearance quietAppearance{appearance};
  // The machine's meters the live engine reads: this machine's unless the test points
  // them at a fixture tree.
  ProcSystemMeters meters;
  // Where the agents' usage is looked for: a home folder without any agent unless the
  // test says otherwise.
  AgentUsagePaths agentPaths{"/nonexistent", "/nonexistent/Kestrune", "/nonexistent/Orbelin"};
  // Where the live engine downloads artwork, and the only host it downloads from: the
  // fake HTTP client and the music service's image host unless the test says otherwise.
  HttpClient* artworkHttp = nullptr;
  std::string artworkHost = std::string(kestrune::artworkHost);
  CallSink sink;
  // The live engine addDesktopServices made, for driving it.
  testing::ReportingLive* live = nullptr;
};

// Puts the real live engine, action runner, macro runner, menu service, press services,
// permissions, clipboard, quote, agent usage and reminder services over the desktop's fakes into the
// neighbours; the questions they ask go to the neighbours' shell, which must be there.
// The desktop and the settings outlive them.
void addDesktopServices(Neighbours& neighbours, FakeDesktop& desktop, SettingsStore& settings);
// The same over chosen backends: the key, launch, sound, player, session, appearance,
// workspace, menu, process, trust and badge services from `backends`, the rest from the fakes.
// The backends outlive the services too.
void addDesktopServices(Neighbours& neighbours, FakeDesktop& desktop, const DesktopBackends& backends,
                        SettingsStore& settings);

}  // namespace kestrune::platform
