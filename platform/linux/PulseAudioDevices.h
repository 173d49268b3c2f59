#pragma once
// The sound server through the PulseAudio client library (PipeWire's pulse server serves
// it too). A threaded main loop keeps the connection and a snapshot of the sinks, the
// sources and the server's defaults, refreshed whenever the server announces a change;
// reads come from that snapshot and never wait on the server. Writes are sent from the
// calling thread and wait for the server's answer for at most a second. Change
// notifications reach the thread that made the object (the main thread) through its
// event loop. Without a sound server every read gives nothing and every write does
// nothing; the connection is tried again on a timer until the server comes back. Nothing
// connects before the first read or write: a program that never touches the sound
// starts no loop and says nothing about a sound server.
#include <chrono>
#include <memory>

#include <QObject>

#include "platform/AudioDevices.h"

namespace kestrune::platform {

class PulseAudioDevices : public AudioDevices {
 public:
  // Reaches nothing yet. The first read or write connects to the default server
  // (PULSE_SERVER, else the user's socket) without starting one, and waits up to
  // `firstReadTimeout` for the first snapshot so that it already sees the devices.
  explicit PulseAudioDevices(std::chrono::milliseconds retryInterval = std::chrono::seconds(1),
                             std::chrono::milliseconds firstReadTimeout = std::chrono::milliseconds(1500));
  ~PulseAudioDevices() override;
  PulseAudioDevices(const PulseAudioDevices&) = delete;
  PulseAudioDevices& operator=(const PulseAudioDevices&) = delete;

  std::vector<AudioOutput> outputDevices() const override;
  std::optional<std::string> defaultOutputUID() const override;
  bool setDefaultOutput(const std::string& uid) override;
  std::optional<double> volume(AudioScope scope) const override;
  std::optional<bool> muted(AudioScope scope) const override;
  void setVolume(AudioScope scope, double level) override;
  void setMuted(AudioScope scope, bool muted) override;
  bool hasMute(AudioScope scope) const override;

  // True while connected to a sound server and its devices have been read.
  bool connected() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  // Lives on the constructing thread; queued notifications run there and die with it.
  QObject relay_;
};

}  // namespace kestrune::platform
