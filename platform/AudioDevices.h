#pragma once
// The sound server: output devices, the default output with its volume and mute, and the
// default input (the microphone). On Linux the PulseAudio client API, which PipeWire
// serves too: outputs are sinks, inputs sources. Every call is a short query or write;
// with no sound server every read gives nothing and every write does nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/Subscribers.h"

namespace kestrune::platform {

struct AudioOutput {
  std::string uid;   // the sink name: stable, the key of "output:" system actions
  std::string name;  // the description shown to the user
  bool operator==(const AudioOutput&) const = default;
};

enum class AudioScope { input, output };

class AudioDevices {
 public:
  virtual ~AudioDevices() = default;
  // The outputs in the server's order; the first device with a uid wins, empty uids and
  // uids over 200 characters are left out.
  virtual std::vector<AudioOutput> outputDevices() const = 0;
  virtual std::optional<std::string> defaultOutputUID() const = 0;
  // True when the device of that uid became the default output.
  virtual bool setDefaultOutput(const std::string& uid) = 0;
  // The default device's volume, 0 to 1; nothing without a device or a volume.
  virtual std::optional<double> volume(AudioScope scope) const = 0;
  virtual std::optional<bool> muted(AudioScope scope) const = 0;
  // Writes to the default device of that scope; nothing happens without one.
  virtual void setVolume(AudioScope scope, double level) = 0;
  virtual void setMuted(AudioScope scope, bool muted) = 0;
  // True when the default device of that scope has a mute switch.
  virtual bool hasMute(AudioScope scope) const = 0;

  // The device list, the default output, a volume or a mute changed; also when the
  // sound server went away or came back. Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
