#pragma once
// Widgets for editing what a key does. Each change goes through the editor window so it can be undone.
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

// Choices for a key's system action, given the value stored.
std::vector<SystemChoiceRow> systemChoiceList(const InspectorServices& services, const std::string& currentValue);

// Choices for the app a key opens, given the name stored.
std::vector<std::string> appChoiceList(const InspectorServices& services, const std::string& currentName);

// Typed menu text as a list of titles.
std::vector<std::string> splitMenuPath(const std::string& text);

// Builds the rows for the key; a macro key also shows the given progress message under its steps.
ActionEditorRows makeActionEditor(const Module& key, EditorContext& context, const InspectorServices& services,
                                  const std::string& macroStatusText);

}  // namespace kestrune::editor
