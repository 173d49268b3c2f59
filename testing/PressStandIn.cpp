#include "testing/PressStandIn.h"

namespace kestrune::standin {

void Presses::completeReminder(const std::string& id) { sink_("Reminders.complete", Json::array({id})); }
std::optional<std::string> Presses::clipboardText(const std::string& id) const {
  sink_("ClipboardHistory.text", Json::array({id}));
  auto it = clips.find(id);
  if (it == clips.end()) return std::nullopt;
  return it->second;
}
void Presses::clearClipboardHistory() {
  sink_("ClipboardHistory.clear", Json::array());
  clips.clear();
}
void Presses::writeClipboard(const std::string& text) { sink_("Pasteboard.write", Json::array({text})); }
void Presses::sendPlayerCommand(const std::string& command, const std::string& player) {
  sink_("sendPlayerCommand", Json::array({command, player}));
}
void Presses::seekPlayer(const std::string& player, double seconds) {
  sink_("seekPlayer", Json::array({player, seconds}));
}
void Presses::forgetTrackRead() { sink_("Live.forgetTrackRead", Json::array()); }
void Presses::setOutputMute(bool mute) { sink_("setOutputMute", Json::array({mute})); }
void Presses::setOutputVolume(double level) { sink_("setOutputVolume", Json::array({level})); }
bool Presses::pressMenuItem(const std::string& app, const std::vector<std::string>& path) {
  std::lock_guard lock(mutex_);
  sink_("pressMenuItem", Json::array({app, path}));
  return true;
}
void Presses::recordShortcutUse(const std::string& key, const std::vector<std::string>& path) {
  sink_("recordShortcutUse", Json::array({key, path}));
}

}  // namespace kestrune::standin
