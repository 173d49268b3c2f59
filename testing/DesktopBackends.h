#pragma once
// The desktop backends the program's key, macro, menu, press and live services and its
// data sources run over, by interface: all fakes by default, or some of them real ones
// (the test host's choice).
#include <cstdint>

#include "actions/ActionPlatform.h"
#include "platform/AccessibilityTrust.h"
#include "platform/BadgeWatcher.h"
#include "platform/CalendarStore.h"
#include "platform/Clipboard.h"
#include "platform/HttpClient.h"
#include "platform/Location.h"

namespace kestrune::platform {

struct DesktopBackends {
  KeyPoster& keys;
  Launcher& launcher;
  AudioDevices& audio;
  MediaPlayers& players;
  Session& session;
  Appearance& appearance;
  Workspace& workspace;
  MenuReader& menus;
  ProcessRunner& processes;
  AccessibilityTrust& trust;
  BadgeWatcher& badges;
  // The data sources: HTTPS, calendars and to-dos, the position, the clipboard.
  HttpClient& http;
  CalendarStore& calendar;
  Location& location;
  Clipboard& clipboard;

  // The action platform over these backends, for this process (the program).
  actions::ActionPlatform platform() const;
};

}  // namespace kestrune::platform
