#pragma once
// The recording stand-in of the desktop services that presses use.
#include <map>
#include <mutex>

#include "server/PressServices.h"
#include "testing/StandIns.h"

namespace kestrune::standin {

class Presses : public PressService {
 public:
  explicit Presses(CallSink sink) : sink_(std::move(sink)) {}
  void sendPlayerCommand(const std::string& command, const std::string& player) override;
  void seekPlayer(const std::string& player, double seconds) override;
  void forgetTrackRead() override;
  void setOutputMute(bool mute) override;
  void setOutputVolume(double level) override;
  std::optional<FrontApp> frontApp() const override;
  bool pressMenuItem(const std::string& app, const std::vector<std::string>& path) override;
  void recordShortcutUse(const std::string& key, const std::vector<std::string>& path) override;

  std::optional<FrontApp> front;

 private:
  CallSink sink_;
  mutable std::mutex mutex_;  // pressMenuItem reports from a worker thread
};

}  // namespace kestrune::standin
