#pragma once
// The rows of a key's inspector that set what the key does: the "Action" kind pop-up and
// the rows of that kind (application, web address, shortcut with recorder, test and
// common shortcuts, media key, Shortcut name, system action or sound output, menu
// command, macro steps). The editor shows the key's action, or the default application
// action when it has none; nothing is saved until a control changes, and then through
// the window's commit.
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

// The "Does" pop-up's rows: the system choices, one "Output: …" row per sound output, and
// the current value when it is none of them ("Output: (not connected)" for an output).
std::vector<SystemChoiceRow> systemChoiceList(const InspectorServices& services, const std::string& currentValue);

// The application names offered, with the current name put first when it is not installed.
std::vector<std::string> appChoiceList(const InspectorServices& services, const std::string& currentName);

// Cuts a typed menu path into titles at each ">"; blanks and tabs around a title go, an
// empty title stays so that the check can point at it.
std::vector<std::string> splitMenuPath(const std::string& text);

// The rows for the key (module type "key"). `macroStatusText` is the last macro progress
// text, shown by a macro key's status line.
ActionEditorRows makeActionEditor(const Module& key, EditorContext& context, const InspectorServices& services,
                                  const std::string& macroStatusText);

}  // namespace kestrune::editor
