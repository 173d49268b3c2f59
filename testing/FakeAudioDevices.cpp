/*
 * Keeps one Device record per scope beside the list of outputs and the default uid, and guards
 * them with one mutex. The interface's calls report to the sink first and lock afterwards, so a
 * sink may call back into the fake without a deadlock. setOutputs, setDevice and device go
 * unreported, which keeps a test's own set-up out of the calls it checks.
 */
#include "testing/FakeAudioDevices.h"

#include <algorithm>

namespace kestrune::platform {

namespace {
const char* scopeName(AudioScope scope) { return scope == AudioScope::input ? "input" : "output"; }
}  // namespace

FakeAudioDevices::FakeAudioDevices(CallSink sink)
    : sink_(std::move(sink)),
      outputs_{{"speakers", "Speakers"}},
      defaultUID_("speakers"),
      input_{0.75, false, true},
      output_{0.5, false, true} {}

// Turns "volume" into "AudioDevices.volume"; call it with the mutex free, since the sink runs
// inside.
void FakeAudioDevices::report(const std::string& name, Json args) const {
  reportCall(sink_, "AudioDevices." + name, std::move(args));
}

std::vector<AudioOutput> FakeAudioDevices::outputDevices() const {
  report("outputDevices");
  std::lock_guard lock(mutex_);
  return outputs_;
}

std::optional<std::string> FakeAudioDevices::defaultOutputUID() const {
  report("defaultOutputUID");
  std::lock_guard lock(mutex_);
  return defaultUID_;
}

bool FakeAudioDevices::setDefaultOutput(const std::string& uid) {
  report("setDefaultOutput", Json::array({uid}));
  std::lock_guard lock(mutex_);
  auto listed = [&](const AudioOutput& o) { return o.uid == uid; };
  // An unlisted uid leaves the default as it was: with only "speakers" listed, "headset" gives
  // false.
  if (std::none_of(outputs_.begin(), outputs_.end(), listed)) return false;
  defaultUID_ = uid;
  return true;
}

std::optional<double> FakeAudioDevices::volume(AudioScope scope) const {
  report("volume", Json::array({scopeName(scope)}));
  std::lock_guard lock(mutex_);
  return of(scope).volume;
}

std::optional<bool> FakeAudioDevices::muted(AudioScope scope) const {
  report("muted", Json::array({scopeName(scope)}));
  std::lock_guard lock(mutex_);
  return of(scope).muted;
}

void FakeAudioDevices::setVolume(AudioScope scope, double level) {
  report("setVolume", Json::array({scopeName(scope), level}));
  std::lock_guard lock(mutex_);
  // A scope without a volume stays without one until setDevice gives it one.
  if (of(scope).volume) of(scope).volume = level;
}

void FakeAudioDevices::setMuted(AudioScope scope, bool muted) {
  report("setMuted", Json::array({scopeName(scope), muted}));
  std::lock_guard lock(mutex_);
  // The switch decides, not the present value: with hasMute true even an unknown mute state
  // becomes known here.
  if (of(scope).hasMute) of(scope).muted = muted;
}

bool FakeAudioDevices::hasMute(AudioScope scope) const {
  report("hasMute", Json::array({scopeName(scope)}));
  std::lock_guard lock(mutex_);
  return of(scope).hasMute;
}

void FakeAudioDevices::setOutputs(std::vector<AudioOutput> outputs, std::optional<std::string> defaultUID) {
  std::lock_guard lock(mutex_);
  outputs_ = std::move(outputs);
  // Taken without a look at the list, so a test can set a default that is not listed, or none.
  defaultUID_ = std::move(defaultUID);
}

void FakeAudioDevices::setDevice(AudioScope scope, Device device) {
  std::lock_guard lock(mutex_);
  of(scope) = device;
}

FakeAudioDevices::Device FakeAudioDevices::device(AudioScope scope) const {
  std::lock_guard lock(mutex_);
  return of(scope);
}

}  // namespace kestrune::platform
