#pragma once
// Action rows of the key inspector. Building them only reads the key; each control the user
// edits commits through the window, which keeps the undo history.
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

// Rows for the "Does" pop-up; a stored value this build does not know gets a row of its own,
// so merely selecting the key does not replace it.
std::vector<SystemChoiceRow> systemChoiceList(const InspectorServices& services, const std::string& currentValue);

// Installed applications, with the current one first even if it is gone.
std::vector<std::string> appChoiceList(const InspectorServices& services, const std::string& currentName);

// Splits typed menu text into titles. Empty titles stay: the deck check then reports the
// path, instead of parts of what the user typed disappearing.
std::vector<std::string> splitMenuPath(const std::string& text);

// Builds the rows; `macroStatusText` feeds a macro key's progress line.
ActionEditorRows makeActionEditor(const Module& key, EditorContext& context, const InspectorServices& services,
                                  const std::string& macroStatusText);

}  // namespace kestrune::editor
