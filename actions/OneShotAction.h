#pragma once
// A key press that runs at once and is not waited for: which effect each action type
// starts, and the log lines of the ones that cannot run. The caller learns nothing back.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Deck.h"
#include "model/Hotkey.h"

namespace kestrune::actions {

// The effects a one-shot action starts; each returns at once and logs its own failures.
class OneShotEffects {
 public:
  virtual ~OneShotEffects() = default;
  virtual void launchApp(const std::string& name) = 0;
  virtual void openURL(const std::string& address) = 0;
  virtual void postHotkey(std::uint16_t keyCode, EventFlags flags) = 0;
  virtual void postMediaKey(int code) = 0;
  virtual void runShortcut(const std::string& name) = 0;
  virtual void toggleMicrophone() = 0;
  // Hands the menu key to a background thread (see openAppAndPressMenuItem).
  virtual void pressMenuItemInBackground(const std::string& app, const std::vector<std::string>& path) = 0;
};

// Starts the action's effect by its type. Other system values than "micmute" belong to
// the system-action runner and are logged here as an unknown type.
void runAction(const Action& action, OneShotEffects& effects);

}  // namespace kestrune::actions
