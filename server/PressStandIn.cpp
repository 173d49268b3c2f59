/*
 * Records calls instead of carrying them out: each method passes sink_ a call name and a JSON
 * array of its arguments in the order they were given.
 */
#include "server/PressStandIn.h"

namespace kestrune::standin {

void Presses::completeReminder(const std::string& id) { sink_("Reminders.complete", Json::array({id})); }
std::optional<std::string> Presses::clipboardText(const std::string& id) const {
  // Reported before the lookup, so asking for an id that clips lacks is on record too, though the
  // answer is then nothing.
  sink_("ClipboardHistory.text", Json::array({id}));
  auto it = clips.find(id);
  if (it == clips.end()) return std::nullopt;
  return it->second;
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

}  // namespace kestrune::standin
