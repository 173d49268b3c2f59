#pragma once
// One macro step carried out and waited for: the step's rules and its sentences for the
// user, over the services that post keys, open things and drive audio.
#include <cstdint>
#include <optional>
#include <string>

#include "actions/ProcessRunner.h"
#include "model/Deck.h"
#include "model/Hotkey.h"

namespace kestrune::actions {

// Time limits of the steps that wait for a tool.
inline constexpr double appStepLimitSeconds = 10;
inline constexpr double shortcutStepLimitSeconds = 30;

class MacroStepServices {
 public:
  virtual ~MacroStepServices() = default;
  // True when the application was started (within appStepLimitSeconds).
  virtual bool openApp(const std::string& name) = 0;
  // True when the address was handed to the browser.
  virtual bool openURL(const std::string& address) = 0;
  // True while this program is the active application (keys would go to itself).
  virtual bool isFrontmost() = 0;
  virtual void postHotkey(std::uint16_t keyCode, EventFlags flags) = 0;
  virtual void postMediaKey(int code) = 0;
  // True when the named Shortcut ran to a good end; stops it when `isLocked` answers true
  // (within shortcutStepLimitSeconds).
  virtual bool runShortcut(const std::string& name, const LockCheck& isLocked) = 0;
  virtual void pauseAllPlayers() = 0;
  virtual void setOutputMute(bool muted) = 0;
  // Level from 0 to 1.
  virtual void setOutputVolume(double level) = 0;
  // Nothing on success, else the sentence of the system action.
  virtual std::optional<std::string> runSystemAction(const std::string& value) = 0;
};

// Runs one step by its type; nothing on success, else the sentence for the user.
std::optional<std::string> runMacroStep(const Action& step, const LockCheck& isLocked, MacroStepServices& services);

}  // namespace kestrune::actions
