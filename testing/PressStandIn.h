#pragma once
// The recording stand-in of the clipboard and reminder presses (the rest of the press
// services are real: services/DesktopPresses.h).
#include <map>
#include <mutex>

#include "server/PressServices.h"
#include "testing/StandIns.h"

namespace kestrune::standin {

class Presses : public PressService {
 public:
  explicit Presses(CallSink sink) : sink_(std::move(sink)) {}
  void completeReminder(const std::string& id) override;
  std::optional<std::string> clipboardText(const std::string& id) const override;
  void clearClipboardHistory() override;
  void writeClipboard(const std::string& text) override;
  void sendPlayerCommand(const std::string& command, const std::string& player) override;
  void seekPlayer(const std::string& player, double seconds) override;
  void forgetTrackRead() override;
  void setOutputMute(bool mute) override;
  void setOutputVolume(double level) override;
  bool pressMenuItem(const std::string& app, const std::vector<std::string>& path) override;
  void recordShortcutUse(const std::string& key, const std::vector<std::string>& path) override;

  std::map<std::string, std::string> clips;  // clipboard history: id → text

 private:
  CallSink sink_;
  mutable std::mutex mutex_;  // pressMenuItem reports from a worker thread
};

}  // namespace kestrune::standin
