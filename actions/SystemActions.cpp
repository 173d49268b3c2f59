/*
 * Carries out the value of a system key. runSystemAction checks the value, tries the plain names,
 * then the "folder:" and "output:" prefixes, and hands the work to the platform's services.
 * Failures come back as a sentence for the user. The microphone and keep-awake switches live in
 * ActionMemory, so a second press can undo the first.
 */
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

std::optional<std::string> toggleDarkMode(platform::Appearance& appearance) {
  auto dark = appearance.isDark();
  // An unknown current mode fails before setDark is called, since there is nothing to flip from.
  if (!dark || !appearance.setDark(!*dark)) return darkModeFailedText;
  return std::nullopt;
}

std::optional<std::string> runSystemAction(const std::string& value, const ActionPlatform& platform,
                                           ActionMemory& memory) {
  if (!acceptsSystemValue(value)) return "Unknown system action.";
  if (value == "micmute") {
    platform.onMain([&] { memory.microphone.toggle(platform.audio); });
    return std::nullopt;
  }
  if (value == "keepawake") {
    memory.keepAwake.toggle();
    return std::nullopt;
  }
  if (value == "sleep") {
    if (platform.session.suspend()) return std::nullopt;
    return "Couldn't put the Mac to sleep.";
  }
  if (value == "displaysleep") {
    if (platform.session.displayOff()) return std::nullopt;
    return "Couldn't turn the display off.";
  }
  if (value == "screensaver") {
    if (platform.session.startScreenSaver()) return std::nullopt;
    return "Couldn't start the screen saver.";
  }
  if (value == "darkmode") return toggleDarkMode(platform.appearance);
  if (auto folder = textAfterPrefix(value, "folder:")) {
    auto location = platform.launcher.folderLocation(std::string(*folder));
    if (!location) return "Couldn't find that folder.";
    std::optional<std::string> error;
    // The lambda writes to a local variable by reference, so onMain must not return before the
    // lambda has run.
    platform.onMain([&] { error = platform.launcher.openFolder(*location); });
    if (error) return "Couldn't open that folder.";
    return std::nullopt;
  }
  if (auto device = textAfterPrefix(value, "output:")) {
    if (platform.audio.setDefaultOutput(std::string(*device))) return std::nullopt;
    return "That audio device isn't connected.";
  }
  // Reached only if acceptsSystemValue lets through a value that no branch above handles.
  return "Unknown system action.";
}

void KeepAwake::toggle() {
  std::lock_guard flip(flipping_);
  // Testing id_ and changing it happen under one lock, so two toggles at once cancel out instead
  // of both seeing 0. setLocked takes no lock itself, because flipping_ is not recursive.
  setLocked(id_ == 0);
}

void KeepAwake::set(bool on) {
  std::lock_guard flip(flipping_);
  setLocked(on);
}

void KeepAwake::setLocked(bool on) {
  if (on && id_ == 0) {
    // A refused request leaves id_ at 0, so the switch stays off and the next toggle asks again.
    id_ = session_.inhibitIdle(assertionName).value_or(0);
  } else if (!on && id_ != 0) {
    session_.releaseInhibit(id_);
    id_ = 0;
  }
}

}  // namespace kestrune::actions
