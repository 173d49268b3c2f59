#pragma once
// The part of a key's inspector that edits its action: the "Action" kind pop-up and the
// rows belonging to that kind. A key without an action is shown as opening an app, but
// merely looking at it must not write anything to the deck: only a changed control
// commits, through the window, so undo sees every change.
#include <QPointer>
#include <string>
#include <vector>

#include "editor/inspector/InspectorServices.h"
#include "editor/window/EditorContext.h"

class QLabel;
class QWidget;

namespace kestrune::editor {

class HotkeyRecorder;

struct ActionEditorRows {
  std::vector<QWidget*> rows;
  QPointer<HotkeyRecorder> recorder;  // a shortcut key's recorder
  QPointer<QLabel> macroStatus;       // a macro key's progress line
};

// Rows for the "Does" pop-up. A stored value that matches no row (an unplugged output, a
// value from a newer version) gets a row of its own so opening the key never loses it.
std::vector<SystemChoiceRow> systemChoiceList(const InspectorServices& services, const std::string& currentValue);

// Installed application names; an uninstalled current name is kept (first) so it stays
// selectable.
std::vector<std::string> appChoiceList(const InspectorServices& services, const std::string& currentName);

// Splits what the user typed into menu titles. Empty titles are kept on purpose: the deck
// check then reports the broken path instead of it being silently repaired here.
std::vector<std::string> splitMenuPath(const std::string& text);

// The rows for the key (module type "key"). `macroStatusText` is the last macro progress
// text, shown by a macro key's status line.
ActionEditorRows makeActionEditor(const Module& key, EditorContext& context, const InspectorServices& services,
                                  const std::string& macroStatusText);

}  // namespace kestrune::editor
