#include "actions/MacroStep.h"

#include "actions/MacroSteps.h"
#include "model/ActionCheck.h"

namespace kestrune::actions {

std::optional<std::string> runMacroStep(const Action& step, const LockCheck& isLocked, MacroStepServices& services) {
  const std::string& type = step.type;
  const std::string& value = step.value;
  if (type == "app") {
    if (services.openApp(value)) return std::nullopt;
    return "Couldn't open " + value + ".";
  }
  if (type == "url") {
    if (!isWebAddress(value)) return "That isn't a web address.";
    if (!services.openURL(value)) return "Couldn't open the address.";
    return std::nullopt;
  }
  if (type == "hotkey") {
    auto hotkey = parseHotkey(value);
    if (!hotkey) return "Kestrune doesn't understand that shortcut.";
    if (services.isFrontmost()) return "Kestrune was in front, so the keys were not sent.";
    services.postHotkey(hotkey->keyCode, hotkey->flags);
    return std::nullopt;
  }
  if (type == "media") {
    const auto& codes = mediaKeyCodes();
    auto it = codes.find(value);
    if (it == codes.end()) return "Unknown media key.";
    services.postMediaKey(it->second);
    return std::nullopt;
  }
  if (type == "shortcut") {
    bool ran = services.runShortcut(value, isLocked);
    if (isLocked && isLocked()) return "The Mac was locked or asleep, so the Shortcut was stopped.";
    if (!ran) {
      return "The Shortcut “" + value + "” didn't run. Check its name in the Shortcuts app.";
    }
    return std::nullopt;
  }
  if (type == "sound") {
    if (value == "pause") {
      services.pauseAllPlayers();
    } else if (value == "mute") {
      services.setOutputMute(true);
    } else if (value == "unmute") {
      services.setOutputMute(false);
    } else {
      return "Unknown sound step.";
    }
    return std::nullopt;
  }
  if (type == "system") return services.runSystemAction(value);
  if (type == "volume") {
    auto level = parseVolumeStep(value);
    if (!level) return "Volume is 0 to 100.";
    services.setOutputVolume(*level / 100.0);
    return std::nullopt;
  }
  return "That step can't run.";
}

}  // namespace kestrune::actions
