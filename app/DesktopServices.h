#pragma once
// Everything the program's one server is built from: the Linux backend of each desktop
// service and the real services over them. One place, one line per service, so a new
// backend replaces its line and nothing else.
#include <memory>

#include "platform/AccessibilityTrust.h"
#include "platform/Appearance.h"
#include "platform/AudioDevices.h"
#include "platform/BadgeWatcher.h"
#include "platform/CalendarStore.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/KeyPoster.h"
#include "platform/Launcher.h"
#include "platform/Location.h"
#include "platform/MediaPlayers.h"
#include "platform/MenuReader.h"
#include "platform/ProcessRunner.h"
#include "platform/Session.h"
#include "platform/SettingsStore.h"
#include "platform/SystemMeters.h"
#include "platform/Workspace.h"
#include "server/Neighbours.h"

namespace kestrune::app {

// The desktop backends, made once; they outlive the server that uses them.
struct DesktopBackends {
  DesktopBackends();
  ~DesktopBackends();
  DesktopBackends(const DesktopBackends&) = delete;
  DesktopBackends& operator=(const DesktopBackends&) = delete;

  std::unique_ptr<platform::KeyPoster> keys;
  std::unique_ptr<platform::MenuReader> menus;
  std::unique_ptr<platform::Workspace> workspace;
  std::unique_ptr<platform::Launcher> launcher;
  std::unique_ptr<platform::AudioDevices> audio;
  std::unique_ptr<platform::MediaPlayers> players;
  std::unique_ptr<platform::Session> session;
  std::unique_ptr<platform::Appearance> appearance;
  std::shared_ptr<platform::ProcessRunner> processes;  // shared with the server
  std::unique_ptr<platform::AccessibilityTrust> trust;
  std::unique_ptr<platform::Clipboard> clipboard;
  std::unique_ptr<platform::HttpClient> http;
  std::unique_ptr<platform::CalendarStore> calendar;
  std::unique_ptr<platform::Location> location;
  std::unique_ptr<platform::BadgeWatcher> badges;
  std::unique_ptr<platform::SystemMeters> meters;
};

// The server's neighbours over the backends: the real services, the user's keyring, the
// Avahi advertiser and the given shell. The backends and the settings outlive them.
Neighbours makeDesktopServices(DesktopBackends& desktop, platform::SettingsStore& settings,
                               std::unique_ptr<ShellService> shell);

}  // namespace kestrune::app
