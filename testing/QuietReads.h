/*
 * Wraps each service by reference, forwards every call to it and passes its changed event on to
 * the wrapper's own subscribers. Reads run with a QuietCalls object in scope, writes without one.
 * The wrappers keep no readings, so each answer comes straight from the wrapped service, which
 * must outlive its wrapper.
 */
#pragma once
// Views of a fake sound server, fake players and a fake appearance whose reads are not reported: the live
// collector reads them on every refresh, and the tests watch the calls that presses and
// actions make. Writes and commands pass through and are reported as usual.
#include "platform/Appearance.h"
#include "platform/AudioDevices.h"
#include "platform/MediaPlayers.h"
#include "testing/CallSink.h"

namespace kestrune::testing {

class QuietAudioDevices : public platform::AudioDevices {
 public:
  explicit QuietAudioDevices(platform::AudioDevices& inner) : inner_(inner) {
    // Relays the inner service's changes to subscribers of this view. The callback captures this,
    // so the view must stay at the same address while the subscription lasts.
    following_ = inner_.changed.subscribe([this] { changed.notify(); });
  }
  std::vector<platform::AudioOutput> outputDevices() const override {
    // A named local, so it lasts until the inner call has returned; an unnamed temporary would be
    // gone before that call began.
    QuietCalls quiet;
    return inner_.outputDevices();
  }
  std::optional<std::string> defaultOutputUID() const override {
    QuietCalls quiet;
    return inner_.defaultOutputUID();
  }
  bool setDefaultOutput(const std::string& uid) override { return inner_.setDefaultOutput(uid); }
  std::optional<double> volume(platform::AudioScope scope) const override {
    QuietCalls quiet;
    return inner_.volume(scope);
  }
  std::optional<bool> muted(platform::AudioScope scope) const override {
    QuietCalls quiet;
    return inner_.muted(scope);
  }
  void setVolume(platform::AudioScope scope, double level) override { inner_.setVolume(scope, level); }
  void setMuted(platform::AudioScope scope, bool muted) override { inner_.setMuted(scope, muted); }
  bool hasMute(platform::AudioScope scope) const override {
    QuietCalls quiet;
    return inner_.hasMute(scope);
  }

 private:
  platform::AudioDevices& inner_;
  // A member of the derived class, so it is destroyed before the base's changed event that its
  // callback notifies.
  platform::Subscription following_;
};

class QuietMediaPlayers : public platform::MediaPlayers {
 public:
  explicit QuietMediaPlayers(platform::MediaPlayers& inner) : inner_(inner) {
    following_ = inner_.changed.subscribe([this] { changed.notify(); });
  }
  std::vector<std::string> runningPlayers() const override {
    QuietCalls quiet;
    return inner_.runningPlayers();
  }
  std::vector<std::optional<platform::PlayerTrack>> readPlayers() override {
    // Quiet although the method is not const: it counts as a read, not as a command.
    QuietCalls quiet;
    return inner_.readPlayers();
  }
  void sendCommand(const std::string& player, const std::string& command) override {
    inner_.sendCommand(player, command);
  }
  void seek(const std::string& player, double seconds) override { inner_.seek(player, seconds); }
  void pauseAll() override { inner_.pauseAll(); }
  bool isInstalled(const std::string& player) const override {
    QuietCalls quiet;
    return inner_.isInstalled(player);
  }

 private:
  platform::MediaPlayers& inner_;
  platform::Subscription following_;
};

class QuietAppearance : public platform::Appearance {
 public:
  explicit QuietAppearance(platform::Appearance& inner) : inner_(inner) {
    following_ = inner_.changed.subscribe([this] { changed.notify(); });
  }
  std::optional<bool> isDark() const override {
    QuietCalls quiet;
    return inner_.isDark();
  }
  // No QuietCalls here, so the switch is reported; the inner service's answer is returned as it
  // is.
  bool setDark(bool dark) override { return inner_.setDark(dark); }
  bool canSwitch() const override {
    QuietCalls quiet;
    return inner_.canSwitch();
  }

 private:
  platform::Appearance& inner_;
  platform::Subscription following_;
};

}  // namespace kestrune::testing
