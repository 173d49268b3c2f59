#pragma once
// The microphone switch: mutes the default input with its mute switch when it has one,
// otherwise turns its volume to 0 and back to the volume it had, remembered here.
//
// The sound server may take up to a second to answer each read and write of a toggle.
// Once `runOnWorker` was called, toggles run on a worker of the switch's own, one after
// another in the order they were asked for, and `toggle` returns at once; the program
// does that, so a key press never waits for the sound server on the main thread. Until
// then a toggle runs right where it is asked for.
#include <atomic>
#include <functional>
#include <memory>

#include "actions/SerialQueue.h"
#include "platform/AudioDevices.h"

namespace kestrune::actions {

class MicrophoneSwitch {
 public:
  static constexpr float startVolume = 0.75f;

  // Call once, before the first toggle. The sound devices every toggle is given outlive
  // the switch: its destruction waits for a toggle under way and drops those not started.
  void runOnWorker();
  // `done` runs once the toggle was made (on the worker, when there is one).
  void toggle(platform::AudioDevices& audio, std::function<void()> done = nullptr);
  float rememberedVolume() const { return remembered_.load(); }

 private:
  void flip(platform::AudioDevices& audio);

  // Written by one toggle at a time.
  std::atomic<float> remembered_ = startVolume;
  // Last: it goes first, while what its toggles use is still there.
  std::unique_ptr<SerialQueue> worker_;
};

}  // namespace kestrune::actions
