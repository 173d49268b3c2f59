/*
 * Turns each press command into one sink call with a name and a JSON argument list. The sink is
 * called without a null check, so it must be set. frontApp is answered from the public front field
 * and not reported.
 */
#include "testing/PressStandIn.h"

namespace kestrune::standin {

void Presses::sendPlayerCommand(const std::string& command, const std::string& player) {
  sink_("sendPlayerCommand", Json::array({command, player}));
}
void Presses::seekPlayer(const std::string& player, double seconds) {
  sink_("seekPlayer", Json::array({player, seconds}));
}
void Presses::forgetTrackRead() { sink_("Live.forgetTrackRead", Json::array()); }
void Presses::setOutputMute(bool mute) { sink_("setOutputMute", Json::array({mute})); }
void Presses::setOutputVolume(double level) { sink_("setOutputVolume", Json::array({level})); }
std::optional<FrontApp> Presses::frontApp() const { return front; }
bool Presses::pressMenuItem(const std::string& app, const std::vector<std::string>& path) {
  // Held across the sink call, so menu presses report one at a time; a sink that pressed a menu
  // item itself would deadlock.
  std::lock_guard lock(mutex_);
  sink_("pressMenuItem", Json::array({app, path}));
  return true;
}
void Presses::recordShortcutUse(const std::string& key, const std::vector<std::string>& path) {
  sink_("recordShortcutUse", Json::array({key, path}));
}

}  // namespace kestrune::standin
