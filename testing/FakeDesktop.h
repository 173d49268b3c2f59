#pragma once
// Every desktop service as a fake, reporting to one sink, and the program's real
// services built over them: what the test host and the server tests run, so that the
// rules they exercise are the program's own.
#include <cstdint>

#include "actions/ActionPlatform.h"
#include "platform/SettingsStore.h"
#include "server/Neighbours.h"
#include "testing/CallSink.h"
#include "testing/FakeAppearance.h"
#include "testing/FakeAudioDevices.h"
#include "testing/FakeKeyPoster.h"
#include "testing/FakeLauncher.h"
#include "testing/FakeMediaPlayers.h"
#include "testing/FakeMenuReader.h"
#include "testing/FakeProcessRunner.h"
#include "testing/FakeSession.h"
#include "testing/FakeWorkspace.h"
#include "testing/PressStandIn.h"

namespace kestrune::platform {

struct FakeDesktop {
  explicit FakeDesktop(const CallSink& sink);

  // The services over these fakes; this process is the program.
  actions::ActionPlatform platform();

  FakeKeyPoster keys;
  FakeLauncher launcher;
  FakeAudioDevices audio;
  FakeMediaPlayers players;
  FakeSession session;
  FakeAppearance appearance;
  FakeWorkspace workspace;
  FakeMenuReader menus;
  FakeProcessRunner processes;
  standin::Presses otherPresses;  // the clipboard and reminder presses
  CallSink sink;
};

// Puts the real action runner, macro runner, menu service and press services over the
// desktop's fakes into the neighbours. The desktop outlives them.
void addDesktopServices(Neighbours& neighbours, FakeDesktop& desktop, SettingsStore& settings);

}  // namespace kestrune::platform
