#pragma once
// What the inspector needs besides the window's deck and commit: the installed
// applications and sound outputs for its pop-ups, the system choices, the key poster and
// trust check of the shortcut test, the menu service that offers a running application's
// menu paths, and the window's sheets. Every field may be left empty; the inspector then
// uses the fallback its comment names.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune {
class MenuService;
namespace platform {
class KeyPoster;
class AccessibilityTrust;
struct AudioOutput;
}  // namespace platform
}  // namespace kestrune

namespace kestrune::editor {

// A row of the "Does" pop-up before the sound outputs: label and "system" value.
struct SystemChoiceRow {
  std::string label;
  std::string value;
  bool operator==(const SystemChoiceRow&) const = default;
};

// A repeating one-second tick on the main thread: `tick` runs once a second until it
// returns false.
using EverySecond = std::function<void(std::function<bool()> tick)>;

// A modal one-line prompt: the text as typed on "OK", nothing on "Cancel".
using TextPrompt = std::function<std::optional<std::string>(const std::string& title, const std::string& placeholder,
                                                            const std::string& value)>;

struct InspectorServices {
  // Installed application names in their shown order (none when empty).
  std::function<std::vector<std::string>()> installedAppNames;
  // The sound outputs, read each time the action editor is built (none when empty).
  std::function<std::vector<platform::AudioOutput>()> outputDevices;
  // The system actions offered (the action runner's own list when empty).
  std::function<std::vector<SystemChoiceRow>()> systemChoices;

  // The shortcut test posts through the key poster when the trust check passes; without
  // a trust check, trust means the poster can post. The trust check is asked on a pool
  // thread, since it may wait on the accessibility bus. Both must outlive the inspector
  // and the pool jobs it starts.
  platform::KeyPoster* keys = nullptr;
  const platform::AccessibilityTrust* trust = nullptr;
  // True while this program is the active application (Qt's application state when
  // empty); the test sends nothing then.
  std::function<bool()> isActiveApp;
  // The countdown's clock (a Qt timer on the main loop when empty).
  EverySecond everySecond;

  // Reads the menu commands of a running application by its shown name, off the main
  // thread; the "Menu path" field offers them. None: the field offers nothing.
  MenuService* menus = nullptr;

  // The window's sheets: a macro key's "Edit Steps…" and "Test Run".
  std::function<void(const std::string& moduleId)> editSteps;
  std::function<void(const std::string& moduleId, const Action& action)> testRun;
  // The shortcuts widget's "Choose Shortcuts…": the window's app shortcuts chooser.
  std::function<void()> chooseShortcuts;

  // The one-line prompts of "Type it instead…" and the custom focus length (a modal
  // dialog over the window when empty).
  TextPrompt promptForText;
};

}  // namespace kestrune::editor
