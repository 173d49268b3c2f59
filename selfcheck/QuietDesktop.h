#pragma once
// A desktop on which nothing happens: no keys, no applications, no sound devices, no
// players, a session that refuses everything, no appearance. The self-check runs the
// system-action rules over it where a check must see a refusal without touching the
// computer it runs on.
#include <unistd.h>

#include "actions/ActionPlatform.h"

namespace kestrune::selfcheck {

// One backend of each kind the system actions, macro steps and menu keys run over, and
// the action platform of this process over them, with every job run right where it is
// asked for (no event loop to hop to, no pool). The quiet desktop below is one; the
// tests' fake desktops are another. A type may be a reference, to backends kept elsewhere.
template <class Keys, class Launcher, class Audio, class Players, class Session, class Appearance, class Workspace,
          class Menus, class Processes>
struct ActionDesktop {
  Keys keys;
  Launcher launcher;
  Audio audio;
  Players players;
  Session session;
  Appearance appearance;
  Workspace workspace;
  Menus menus;
  Processes processes;

  actions::ActionPlatform platform() {
    return actions::ActionPlatform{
        .keys = keys,
        .launcher = launcher,
        .audio = audio,
        .players = players,
        .session = session,
        .appearance = appearance,
        .workspace = workspace,
        .menus = menus,
        .processes = processes,
        .runOnMain = nullptr,
        .runInBackground = nullptr,
        .ownPid = static_cast<std::int64_t>(::getpid()),
    };
  }
};

struct QuietKeys : platform::KeyPoster {
  bool canPost() const override { return false; }
  bool postHotkey(std::uint16_t, EventFlags) override { return false; }
  bool postMediaKey(int) override { return false; }
};

struct QuietLauncher : platform::Launcher {
  std::optional<std::string> launchApp(const std::string&) override { return "nothing runs here"; }
  std::optional<std::string> defaultApplication(const std::string&) const override { return std::nullopt; }
  std::optional<std::string> openURL(const std::string&) override { return "nothing opens here"; }
  std::optional<std::string> folderLocation(const std::string&) const override { return std::nullopt; }
  std::optional<std::string> openFolder(const std::string&) override { return "nothing opens here"; }
};

struct QuietAudio : platform::AudioDevices {
  std::vector<platform::AudioOutput> outputDevices() const override { return {}; }
  std::optional<std::string> defaultOutputUID() const override { return std::nullopt; }
  bool setDefaultOutput(const std::string&) override { return false; }
  std::optional<double> volume(platform::AudioScope) const override { return std::nullopt; }
  std::optional<bool> muted(platform::AudioScope) const override { return std::nullopt; }
  void setVolume(platform::AudioScope, double) override {}
  void setMuted(platform::AudioScope, bool) override {}
  bool hasMute(platform::AudioScope) const override { return false; }
};

struct QuietPlayers : platform::MediaPlayers {
  std::vector<std::string> runningPlayers() const override { return {}; }
  std::vector<std::optional<platform::PlayerTrack>> readPlayers() override { return {}; }
  void sendCommand(const std::string&, const std::string&) override {}
  void seek(const std::string&, double) override {}
  void pauseAll() override {}
  bool isInstalled(const std::string&) const override { return false; }
};

struct QuietSession : platform::Session {
  bool isLocked() const override { return false; }
  std::optional<std::uint32_t> inhibitIdle(const std::string&) override { return std::nullopt; }
  void releaseInhibit(std::uint32_t) override {}
  bool suspend() override { return false; }
  bool displayOff() override { return false; }
  bool startScreenSaver() override { return false; }
};

struct QuietAppearance : platform::Appearance {
  std::optional<bool> isDark() const override { return std::nullopt; }
  bool setDark(bool) override { return false; }
  bool canSwitch() const override { return false; }
};

struct QuietWorkspace : platform::Workspace {
  std::vector<std::string> installedAppNames() const override { return {}; }
  std::optional<platform::RunningApp> frontApp() const override { return std::nullopt; }
  std::vector<platform::RunningApp> runningApps() const override { return {}; }
  bool bringToFront(const platform::RunningApp&) override { return false; }
};

struct QuietMenus : platform::MenuReader {
  bool available() const override { return false; }
  platform::MenuElementPtr menuBar(const platform::RunningApp&) override { return nullptr; }
  bool hasWindows(const platform::RunningApp&) override { return false; }
};

struct QuietProcesses : platform::ProcessRunner {
  platform::ProcessOutcome run(const platform::ProcessSpec&) override {
    platform::ProcessOutcome outcome;
    outcome.startError = "nothing runs here";
    return outcome;
  }
  std::optional<std::string> launchDetached(const platform::ProcessSpec&) override { return "nothing runs here"; }
};

using QuietDesktop = ActionDesktop<QuietKeys, QuietLauncher, QuietAudio, QuietPlayers, QuietSession, QuietAppearance,
                                   QuietWorkspace, QuietMenus, QuietProcesses>;

}  // namespace kestrune::selfcheck
