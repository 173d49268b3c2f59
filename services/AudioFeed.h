#pragma once
// The sound of the deck: output volume, microphone and output mute, and which output
// device is the default. Changes arrive at once: the desktop announces them.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "model/LiveState.h"
#include "platform/AudioDevices.h"
#include "platform/Subscribers.h"

namespace kestrune::services {

class AudioFeed {
 public:
  // The devices outlive the feed.
  explicit AudioFeed(platform::AudioDevices& audio) : audio_(audio) {}
  ~AudioFeed();
  AudioFeed(const AudioFeed&) = delete;
  AudioFeed& operator=(const AudioFeed&) = delete;

  // Follows the devices' changes from now on.
  void start();

  // Fills `volume` and the "mic" and "outputMute" states of `next` (whose `on` is set).
  // A tick without a sound module copies them from `shown` rather than asking.
  void read(LiveState& next, const LiveState& shown, bool tick, bool needed) const;
  // Of the wanted states, each "output:<uid>" of a listed output: on for the default
  // output. An output no longer listed is left out. Asks only when one is wanted.
  void readOutputs(std::map<std::string, bool>& on, const std::set<std::string>& wanted) const;

  // Volume, mute or a device changed. Main thread.
  platform::Subscribers<> updated;

 private:
  platform::AudioDevices& audio_;
  platform::Subscription following_;
};

}  // namespace kestrune::services
