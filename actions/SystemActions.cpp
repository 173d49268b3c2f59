#include "actions/SystemActions.h"

#include "model/Hotkey.h"
#include "model/TextCompare.h"

namespace kestrune::actions {
namespace {}  // namespace

const std::vector<SystemChoice>& systemChoices() {
  static const std::vector<SystemChoice> list = {
      {"Mute Microphone", "micmute"},
      {"Keep Awake", "keepawake"},
      {"Sleep Mac", "sleep"},
      {"Sleep Display", "displaysleep"},
      {"Screen Saver", "screensaver"},
      {"Dark Mode", "darkmode"},
      {"Open Downloads", "folder:downloads"},
      {"Open Desktop", "folder:desktop"},
      {"Open Documents", "folder:documents"},
      {"Open Applications", "folder:applications"},
      {"Open Trash", "folder:trash"},
  };
  return list;
}

const std::vector<std::string>& folderNames() { return folderNamesInOrder(); }

bool acceptsSystemValue(const std::string& value) { return isValidSystemValue(value); }

std::optional<std::string> runSystemAction(const std::string& value, SystemServices& services) {
  if (!acceptsSystemValue(value)) return "Unknown system action.";
  if (value == "micmute") {
    services.toggleMicrophone();
    return std::nullopt;
  }
  if (value == "keepawake") {
    services.toggleKeepAwake();
    return std::nullopt;
  }
  if (value == "sleep") {
    if (services.sleepMac()) return std::nullopt;
    return "Couldn't put the Mac to sleep.";
  }
  if (value == "displaysleep") {
    if (services.sleepDisplay()) return std::nullopt;
    return "Couldn't turn the display off.";
  }
  if (value == "screensaver") {
    if (services.startScreenSaver()) return std::nullopt;
    return "Couldn't start the screen saver.";
  }
  if (value == "darkmode") return services.toggleDarkMode();
  if (auto folder = textAfterPrefix(value, "folder:")) {
    auto location = services.folderLocation(std::string(*folder));
    if (!location) return "Couldn't find that folder.";
    if (!services.openFolder(*location)) return "Couldn't open that folder.";
    return std::nullopt;
  }
  if (auto device = textAfterPrefix(value, "output:")) {
    if (services.setDefaultOutput(std::string(*device))) return std::nullopt;
    return "That audio device isn't connected.";
  }
  return "Unknown system action.";
}

void KeepAwake::toggle() { set(id_ == 0); }

void KeepAwake::set(bool on) {
  if (on && id_ == 0) {
    id_ = assertions_.create(assertionName).value_or(0);
  } else if (!on && id_ != 0) {
    assertions_.release(id_);
    id_ = 0;
  }
}

}  // namespace kestrune::actions
