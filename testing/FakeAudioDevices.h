#pragma once
// A sound server in memory: outputs, the default output, and a volume, a mute and a mute
// switch per scope, all settable. Every call is reported ("AudioDevices.setMuted
// ["output",true]"); a scope travels as "input" or "output". Thread-safe.
#include <mutex>

#include "platform/AudioDevices.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeAudioDevices : public AudioDevices {
 public:
  struct Device {
    std::optional<double> volume;
    std::optional<bool> muted;
    bool hasMute = true;
  };

  explicit FakeAudioDevices(CallSink sink = nullptr);
  std::vector<AudioOutput> outputDevices() const override;
  std::optional<std::string> defaultOutputUID() const override;
  // Makes a listed output the default; false for any other uid.
  bool setDefaultOutput(const std::string& uid) override;
  std::optional<double> volume(AudioScope scope) const override;
  std::optional<bool> muted(AudioScope scope) const override;
  void setVolume(AudioScope scope, double level) override;
  void setMuted(AudioScope scope, bool muted) override;
  bool hasMute(AudioScope scope) const override;

  // The state, read and changed under the lock; a change is not announced.
  void setOutputs(std::vector<AudioOutput> outputs, std::optional<std::string> defaultUID);
  void setDevice(AudioScope scope, Device device);
  Device device(AudioScope scope) const;

 private:
  void report(const std::string& name, Json args = Json::array()) const;
  Device& of(AudioScope scope) { return scope == AudioScope::input ? input_ : output_; }
  const Device& of(AudioScope scope) const { return scope == AudioScope::input ? input_ : output_; }

  CallSink sink_;
  mutable std::mutex mutex_;
  std::vector<AudioOutput> outputs_;
  std::optional<std::string> defaultUID_;
  Device input_, output_;
};

}  // namespace kestrune::platform
