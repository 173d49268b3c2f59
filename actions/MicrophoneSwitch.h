#pragma once
// The microphone switch: mutes the default input with its mute switch when it has one,
// otherwise turns its volume to 0 and back to the volume it had, remembered here.
#include "platform/AudioDevices.h"

namespace kestrune::actions {

class MicrophoneSwitch {
 public:
  static constexpr float startVolume = 0.75f;
  // Main thread only: the remembered volume is kept without a lock.
  void toggle(platform::AudioDevices& audio);
  float rememberedVolume() const { return remembered_; }

 private:
  float remembered_ = startVolume;
};

}  // namespace kestrune::actions
