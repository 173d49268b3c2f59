#include "actions/OneShotAction.h"

#include "model/ActionCheck.h"
#include "model/Log.h"

namespace kestrune::actions {

void runAction(const Action& action, OneShotEffects& effects) {
  const std::string& type = action.type;
  const std::string& value = action.value;
  if (type == "app") {
    effects.launchApp(value);
  } else if (type == "url") {
    // Only web addresses are opened: the opener would hand any other scheme to whatever
    // program claims it.
    if (isWebAddress(value)) effects.openURL(value);
  } else if (type == "hotkey") {
    if (auto hotkey = parseHotkey(value)) {
      effects.postHotkey(hotkey->keyCode, hotkey->flags);
    } else {
      logLine("bad hotkey " + value);
    }
  } else if (type == "media") {
    const auto& codes = mediaKeyCodes();
    auto it = codes.find(value);
    if (it != codes.end()) {
      effects.postMediaKey(it->second);
    } else {
      logLine("bad media key " + value);
    }
  } else if (type == "shortcut") {
    effects.runShortcut(value);
  } else if (type == "system" && value == "micmute") {
    effects.toggleMicrophone();
  } else if (type == "menu") {
    if (action.path && !action.path->empty()) effects.pressMenuItemInBackground(value, *action.path);
  } else {
    logLine("unknown action type " + type);
  }
}

}  // namespace kestrune::actions
