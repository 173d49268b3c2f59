#pragma once
// The shortcut test of a "Keyboard shortcut" key: a three-second countdown on the button
// so the user can click the application to try it in, then the keys posted into the
// application in front. Nothing is sent while this program is still in front, or when
// the button is gone (the inspector was rebuilt) before the countdown ends. The trust
// check is asked off the main thread (it reaches the accessibility bus); the test goes on
// when its answer lands, unless the button is gone by then.
#include <string>

#include "editor/inspector/InspectorServices.h"

class QLabel;
class QPushButton;

namespace kestrune::editor {

inline constexpr const char* shortcutTestNeedsAccessText =
    "Allow Kestrune in System Settings \u203A Privacy & Security \u203A Accessibility to send shortcuts.";
inline constexpr const char* shortcutTestClickText = "Click the app you want to try it in.";
inline constexpr const char* shortcutTestStillInFrontText = "Kestrune was still in front, so nothing was sent.";

// Runs the test for the keys (the shortcut stored when the row was built). The button and
// the note are only watched, never kept alive.
void testHotkey(const std::string& keys, QPushButton* button, QLabel* note, const InspectorServices& services);

// The clock the countdown uses when the services give none: a Qt timer on the main loop.
void everySecondOnMainLoop(std::function<bool()> tick);

}  // namespace kestrune::editor
