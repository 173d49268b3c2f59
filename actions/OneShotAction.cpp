/*
 * Starts the effect of a single key press and returns without reporting a result. The action's
 * type picks the service, and several failures end as warnings in the log. Slow work is handed on:
 * a Shortcut runs as a detached process, and a menu key goes through `inBackground`, since it
 * sleeps while waiting for the other application.
 */
#include "actions/OneShotAction.h"

#include <chrono>
#include <thread>

#include "actions/MacroStep.h"
#include "actions/MenuKey.h"
#include "model/ActionCheck.h"
#include "model/Hotkey.h"
#include "platform/Logging.h"

namespace kestrune::actions {

void runAction(const Action& action, const ActionPlatform& platform, MicrophoneSwitch& microphone) {
  const std::string& type = action.type;
  const std::string& value = action.value;
  if (type == "app") {
    if (auto error = platform.launcher.launchApp(value))
      logWarning(lcActions(), "couldn't open " + value + ": " + *error);
  } else if (type == "url") {
    // Only web addresses are opened: the opener would hand any other scheme to whatever
    // program claims it.
    if (isWebAddress(value)) platform.launcher.openURL(value);
  } else if (type == "hotkey") {
    if (auto hotkey = parseHotkey(value)) {
      // Unlike a macro's hotkey step, this doesn't ask which application is in front.
      platform.keys.postHotkey(hotkey->keyCode, hotkey->flags);
    } else {
      logWarning(lcActions(), "bad hotkey " + value);
    }
  } else if (type == "media") {
    const auto& codes = mediaKeyCodes();
    auto it = codes.find(value);
    if (it != codes.end()) {
      platform.keys.postMediaKey(it->second);
    } else {
      logWarning(lcActions(), "bad media key " + value);
    }
  } else if (type == "shortcut") {
    platform::ProcessSpec spec;
    spec.program = shortcutsTool;
    spec.arguments = {"run", value};
    // Only a failure to start the tool is logged; how the Shortcut ends isn't looked at.
    if (auto error = platform.processes.launchDetached(spec))
      logWarning(lcActions(), spec.program + " failed: " + *error);
  } else if (type == "system" && value == "micmute") {
    microphone.toggle(platform.audio);
  } else if (type == "menu") {
    // A menu key with no path, or an empty one, does nothing and logs nothing.
    if (action.path && !action.path->empty()) {
      // The value and path are copied because the action may be gone when the job runs. The
      // platform is held by reference, so it must outlive the job.
      platform.inBackground([&platform, value, path = *action.path] {
        openAppAndPressMenuItem(value, path, platform,
                                [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
      });
    }
  } else {
    // The macro step types "sound" and "volume" end here too, as single keys don't support them.
    logWarning(lcActions(), "unknown action type " + type);
  }
}

}  // namespace kestrune::actions
