/*
 * Flips the default input between muted and live, on the caller's thread or on the worker once
 * there is one. Each flip reads the device's present state instead of trusting an earlier one, so
 * changes made elsewhere are respected.
 */
#include "actions/MicrophoneSwitch.h"

namespace kestrune::actions {

using platform::AudioScope;

void MicrophoneSwitch::runOnWorker() {
  if (!worker_) worker_ = std::make_unique<SerialQueue>("kestrune.mic");
}

void MicrophoneSwitch::toggle(platform::AudioDevices& audio, std::function<void()> done) {
  if (!worker_) {
    flip(audio);
    if (done) done();
    return;
  }
  worker_->async([this, &audio, done = std::move(done)] {
    flip(audio);
    if (done) done();
  });
}

void MicrophoneSwitch::flip(platform::AudioDevices& audio) {
  // Muted now: the switch when it can be read, else a volume of exactly 0. With neither
  // nothing changes.
  const bool hasSwitch = audio.hasMute(AudioScope::input);
  std::optional<bool> muted = hasSwitch ? audio.muted(AudioScope::input) : std::nullopt;
  // Also reached when the device has a mute switch that couldn't be read: the volume then decides
  // the state, but the switch is still what gets set.
  if (!muted) {
    auto volume = audio.volume(AudioScope::input);
    if (!volume) return;
    muted = *volume == 0;
  }
  if (hasSwitch) {
    audio.setMuted(AudioScope::input, !*muted);
    return;
  }
  // A volume of 0.6 is remembered and set to 0, and the next toggle brings back 0.6. If the input
  // is already at 0 on the first toggle, it goes to 0.75.
  float target = remembered_.load();
  if (!*muted) {
    target = 0;
    if (auto volume = audio.volume(AudioScope::input)) remembered_.store(static_cast<float>(*volume));
  }
  audio.setVolume(AudioScope::input, target);
}

}  // namespace kestrune::actions
