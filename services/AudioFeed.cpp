/*
 * Copies the sound state of the audio devices into the deck's live state and passes on their
 * change announcements. After start, a device change notifies `updated`; the state itself is
 * fetched by calling read and readOutputs, which keep nothing between calls.
 */
#include "services/AudioFeed.h"

#include <algorithm>

namespace kestrune::services {

AudioFeed::~AudioFeed() {}

void AudioFeed::start() {
  // A second call must not subscribe again, or each change would be announced twice.
  if (following_) return;
  following_ = audio_.changed.subscribe([this] { updated.notify(); });
}

void AudioFeed::read(LiveState& next, const LiveState& shown, bool tick, bool needed) const {
  // `next.on` has to be set by the caller, as it is dereferenced unchecked.
  auto& on = *next.on;
  if (tick && !needed) {
    next.volume = shown.volume;
    if (shown.on) {
      for (const char* key : {"mic", "outputMute"})
        if (auto it = shown.on->find(key); it != shown.on->end()) on[key] = it->second;
    }
    return;
  }
  next.volume = audio_.volume(platform::AudioScope::output);
  // A mute state the device does not report leaves its key out instead of showing false.
  if (auto mic = audio_.muted(platform::AudioScope::input)) on["mic"] = *mic;
  if (auto out = audio_.muted(platform::AudioScope::output)) on["outputMute"] = *out;
}

void AudioFeed::readOutputs(std::map<std::string, bool>& on, const std::set<std::string>& wanted) const {
  const bool anyOutput =
      std::any_of(wanted.begin(), wanted.end(), [](const std::string& name) { return name.rfind("output:", 0) == 0; });
  if (!anyOutput) return;
  const auto outputs = audio_.outputDevices();
  const auto current = audio_.defaultOutputUID();
  for (const auto& name : wanted) {
    if (name.rfind("output:", 0) != 0) continue;
    // Drops the seven characters of "output:", so "output:abc" asks for the device "abc".
    const std::string uid = name.substr(7);
    bool listed = std::any_of(outputs.begin(), outputs.end(), [&](const auto& o) { return o.uid == uid; });
    // Without a default output, each listed one is off.
    if (listed) on[name] = current && *current == uid;
  }
}

}  // namespace kestrune::services
