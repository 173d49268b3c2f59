#pragma once
// The press services: player commands and seeks to the music players, the sound
// output's mute and volume, a menu command of a running application pressed by the
// menu rules, the shortcut use counts in the settings, and the application behind a
// launcher badge.
#include <functional>

#include "actions/ActionPlatform.h"
#include "actions/SerialQueue.h"
#include "platform/AudioDevices.h"
#include "platform/BadgeWatcher.h"
#include "platform/Launcher.h"
#include "platform/MediaPlayers.h"
#include "platform/MenuReader.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "services/PressServices.h"

namespace kestrune::services {

struct PressPlatform {
  platform::MediaPlayers& players;
  platform::AudioDevices& audio;
  platform::MenuReader& menus;
  platform::Workspace& workspace;
  platform::SettingsStore& settings;
  platform::BadgeWatcher& badges;
  platform::Launcher& launcher;
  // Lets the next refresh read the player at once (the live collector's).
  std::function<void()> forgetTrackRead;
  // How the workspace is reached from a worker; by default platform::runOnMain.
  actions::MainThreadHop runOnMain;
};

class DesktopPresses : public PressService {
 public:
  explicit DesktopPresses(PressPlatform platform);
  void sendPlayerCommand(const std::string& command, const std::string& player) override;
  void seekPlayer(const std::string& player, double seconds) override;
  void forgetTrackRead() override;
  void setOutputMute(bool mute) override;
  void setOutputVolume(double level) override;
  bool pressMenuItem(const std::string& app, const std::vector<std::string>& path) override;
  void recordShortcutUse(const std::string& key, const std::vector<std::string>& path) override;
  void openBadgeApp(const std::string& kind) override;

 private:
  PressPlatform p_;
  // The sound server may take up to a second to answer a write: mute and volume go out
  // from here, in the order they were asked for, never from the main thread. Last: it
  // goes first, waiting for a write under way.
  actions::SerialQueue sound_{"kestrune.sound"};
};

}  // namespace kestrune::services
