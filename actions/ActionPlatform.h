#pragma once
// The desktop services that key actions, system actions, macro steps and menu keys are
// carried out over, and how their callers reach the main thread and the background.
#include <cstdint>
#include <functional>

#include "platform/Appearance.h"
#include "platform/AudioDevices.h"
#include "platform/KeyPoster.h"
#include "platform/Launcher.h"
#include "platform/MediaPlayers.h"
#include "platform/MenuReader.h"
#include "platform/ProcessRunner.h"
#include "platform/Session.h"
#include "platform/Workspace.h"

namespace kestrune::actions {

using MainThreadHop = std::function<void(const std::function<void()>&)>;
using BackgroundStart = std::function<void(std::function<void()>)>;

struct ActionPlatform {
  platform::KeyPoster& keys;
  platform::Launcher& launcher;
  platform::AudioDevices& audio;
  platform::MediaPlayers& players;
  platform::Session& session;
  platform::Appearance& appearance;
  platform::Workspace& workspace;
  platform::MenuReader& menus;
  platform::ProcessRunner& processes;
  // Runs a job on the main thread and waits for it; by default right here.
  MainThreadHop runOnMain;
  // Starts a job on a background thread and returns; by default runs it right here.
  BackgroundStart runInBackground;
  // This program's process id, to tell when it is the front application itself.
  std::int64_t ownPid = 0;

  void onMain(const std::function<void()>& job) const {
    if (runOnMain)
      runOnMain(job);
    else
      job();
  }
  void inBackground(std::function<void()> job) const {
    if (runInBackground)
      runInBackground(std::move(job));
    else
      job();
  }
};

}  // namespace kestrune::actions
