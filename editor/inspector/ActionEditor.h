#pragma once
// Action rows of the key inspector. Showing a key never writes to the deck; only an edited
// control commits, and it does so through the window so that undo records it.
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

// Rows for the "Does" pop-up; an unknown stored value keeps a row so it survives a look.
std::vector<SystemChoiceRow> systemChoiceList(const InspectorServices& services, const std::string& currentValue);

// Installed applications, with the current one first even if it is gone.
std::vector<std::string> appChoiceList(const InspectorServices& services, const std::string& currentName);

// Menu titles from typed text. Empty ones are kept so validation can flag the path rather
// than this quietly changing it.
std::vector<std::string> splitMenuPath(const std::string& text);

// Builds the rows; `macroStatusText` feeds a macro key's progress line.
ActionEditorRows makeActionEditor(const Module& key, EditorContext& context, const InspectorServices& services,
                                  const std::string& macroStatusText);

}  // namespace kestrune::editor
