#pragma once
// The "Macro Steps" sheet: one row per step of the selected macro key (its editor, the
// wait after it, "↑", "↓", "✕") and "+ Add Step" with ten ready-made steps. Every change
// is committed at once and the rows are rebuilt from the saved deck; the deck's macro
// check refuses what breaks its rules (the count, the waits, Lock Screen not last), and
// the refusal shows in the window's error line.
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "editor/sheets/Sheet.h"
#include "editor/window/EditorContext.h"

class QLabel;
class QVBoxLayout;

namespace kestrune::editor {

struct MacroStepsNeeds {
  // The installed applications' names for "Open App" steps.
  std::function<std::vector<std::string>()> installedAppNames{};
  // The shortcut recorder of a key step, showing `keys`; it reports each recorded
  // shortcut through onRecord. Without one, a text field takes the shortcut as text.
  std::function<QWidget*(const std::string& keys, std::function<void(const std::string&)> onRecord)> makeRecorder{};
};

class MacroStepsSheet : public Sheet {
  Q_OBJECT

 public:
  MacroStepsSheet(EditorContext& context, std::string moduleId, MacroStepsNeeds needs, QWidget* window);

  // "Edit Steps…": opens the sheet for the selected module when it is a macro key and
  // the window exists. The opened sheet, or none.
  static MacroStepsSheet* editSteps(EditorContext& context, QWidget* window, MacroStepsNeeds needs);

  const std::string& moduleId() const { return moduleId_; }
  // Rebuilds the rows from the saved steps.
  void reloadSteps();

 private:
  QWidget* makeStepRow(std::size_t index, const Action& step, const std::vector<Action>& steps);
  QWidget* makeStepEditor(std::size_t index, const Action& step, const std::vector<Action>& steps);
  void commitSteps(const std::vector<Action>& steps);
  void addStep(std::size_t templateIndex);

  EditorContext& context_;
  std::string moduleId_;
  MacroStepsNeeds needs_;
  QVBoxLayout* list_;
  QLabel* empty_;
};

}  // namespace kestrune::editor
