/*
 * Shows a macro's steps as editable rows and writes each edit back to the deck as a complete new
 * step list. A row's controls hold a copy of the list the row was built from, derive a changed
 * list from it and pass that to commitSteps, which commits and then rebuilds the rows from the
 * deck. The rebuild is what keeps those copies and their indexes current, so a change to the steps
 * made elsewhere needs a reloadSteps call. The sheet stays bound to the module id it was opened
 * with.
 */
#include "editor/sheets/MacroStepsSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/core/MacroStepTables.h"
#include "editor/core/ModuleSettings.h"
#include "editor/sheets/SheetWidgets.h"
#include "editor/window/DarkLook.h"
#include "model/DeckQueries.h"

namespace kestrune::editor {

namespace {

constexpr int kLabelWidth = 190;
constexpr int kEditorWidth = 190;
constexpr int kWaitWidth = 104;
constexpr const char* kLockScreenKeys = "ctrl+cmd+q";

// Blanks and tabs go from both ends; line breaks stay (the macro check judges them).
std::string trimBlanks(const std::string& text) {
  // "  cmd+k" followed by a tab becomes "cmd+k"; a text of nothing but blanks and tabs becomes
  // empty.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Lock Screen has no type of its own: it is a key step recognized by this exact text, so the same
// keys written in another order count as an ordinary shortcut.
bool isLockScreen(const Action& step) { return step.type == "hotkey" && step.value == kLockScreenKeys; }

// Builds the step afresh, so only type, value and wait carry over from the edited one; other
// fields of Action get their defaults.
Action stepOf(const std::string& type, const std::string& value, const std::optional<double>& wait) {
  Action a;
  a.type = type;
  a.value = value;
  a.wait = wait;
  return a;
}

}  // namespace

MacroStepsSheet::MacroStepsSheet(EditorContext& context, std::string moduleId, MacroStepsNeeds needs, QWidget* window)
    : Sheet(window, "Macro Steps", QSize(640, 520)),
      context_(context),
      moduleId_(std::move(moduleId)),
      needs_(std::move(needs)) {
  auto* content = new QVBoxLayout(this);
  content->setSpacing(10);
  content->setContentsMargins(16, 16, 16, 16);

  auto* intro = noteLabel(
      "Add what this key should do, in order. Example: open Zoom, run your \u201CDo Not Disturb\u201D Shortcut, then "
      "set the volume to 40%. A step that can't start stops the macro. Changes save at once.",
      Theme::muted, 13);
  content->addWidget(intro);
  empty_ = noteLabel("No steps yet. Use \u201C+ Add Step\u201D.", Theme::muted, 13);
  content->addWidget(empty_);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setMinimumHeight(280);
  auto* document = new QWidget;
  auto* outer = new QVBoxLayout(document);
  // The row's fixed widths fill the sheet: a little less room on the right.
  outer->setContentsMargins(8, 8, 4, 8);
  outer->setSpacing(8);
  list_ = new QVBoxLayout;
  list_->setSpacing(8);
  outer->addLayout(list_);
  // A short list starts at the top.
  outer->addStretch(1);
  scroll->setWidget(document);
  content->addWidget(scroll, 1);

  auto* bottom = new QHBoxLayout;
  auto* add = new QPushButton("+ Add Step");
  // Keeps the button from acting as a dialog's default, which Return in a step's text field could
  // press.
  add->setAutoDefault(false);
  auto* menu = new QMenu(add);
  followsParentLook(menu);
  const auto& templates = stepTemplates();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    QAction* item = menu->addAction(QString::fromStdString(templates[i].title));
    // Only the position is captured; addStep looks the template up again when the entry is chosen.
    connect(item, &QAction::triggered, this, [this, i] { addStep(i); });
  }
  add->setMenu(menu);
  bottom->addWidget(add);
  bottom->addStretch(1);
  bottom->addWidget(makeDoneButton());
  content->addLayout(bottom);

  reloadSteps();
}

MacroStepsSheet* MacroStepsSheet::editSteps(EditorContext& context, QWidget* window, MacroStepsNeeds needs) {
  // The id is read once here and copied into the sheet, so selecting another key later doesn't
  // redirect the edits.
  if (!window || !context.selectedId()) return nullptr;
  auto module = findModule(*context.selectedId(), context.layout().pages);
  if (!module || !module->action || module->action->type != "macro") return nullptr;
  auto* sheet = new MacroStepsSheet(context, module->id, std::move(needs), window);
  sheet->begin();
  return sheet;
}

void MacroStepsSheet::reloadSteps() {
  // A control of a row may be the sender that led here: rows go once control returns.
  while (QLayoutItem* item = list_->takeAt(0)) {
    if (QWidget* row = item->widget()) {
      row->hide();
      row->deleteLater();
    }
    delete item;
  }
  // Read from the deck and not from the list just committed, so after a refused change the rows
  // show the saved steps again.
  const std::vector<Action> steps = macroStepsOf(context_.layout(), moduleId_);
  empty_->setVisible(steps.empty());
  for (std::size_t i = 0; i < steps.size(); ++i) list_->addWidget(makeStepRow(i, steps[i], steps));
}

// Builds one row: number and label, the editor for the step's type, the wait, and the move and
// remove buttons. The handlers capture index, step and steps by value, because the arguments are
// gone by the time a control is used.
QWidget* MacroStepsSheet::makeStepRow(std::size_t index, const Action& step, const std::vector<Action>& steps) {
  const std::string n = std::to_string(index + 1);
  const std::string label = actionLabel(step);
  auto* row = new QWidget;
  row->setAccessibleName(QString::fromStdString("Step " + n + ": " + label));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);

  auto* title = plainLabel(QString::fromStdString(n + ".  " + label));
  QFont semibold = title->font();
  semibold.setPixelSize(13);
  semibold.setWeight(QFont::DemiBold);
  title->setFont(semibold);
  title->setFixedWidth(kLabelWidth);
  // The text is measured with the title's own font, so this has to follow setFont; the tooltip
  // keeps the full label.
  title->setText(title->fontMetrics().elidedText(title->text(), Qt::ElideRight, kLabelWidth));
  title->setToolTip(QString::fromStdString(label));
  layout->addWidget(title, 0, Qt::AlignVCenter);

  QWidget* editor = makeStepEditor(index, step, steps);
  editor->setFixedWidth(kEditorWidth);
  layout->addWidget(editor, 0, Qt::AlignVCenter);

  auto* wait = new QComboBox;
  followsParentLook(wait);
  wait->setFixedWidth(kWaitWidth);
  for (double seconds : stepWaitChoices()) wait->addItem(QString::fromStdString(stepWaitTitle(seconds)));
  wait->setCurrentIndex(static_cast<int>(stepWaitIndex(step.wait)));
  wait->setToolTip("How long to wait after this step before the next one. An app needs a moment to open.");
  wait->setAccessibleName(QString::fromStdString("Wait after step " + n));
  connect(wait, &QComboBox::activated, this, [this, index, step, steps](int chosen) {
    const double seconds = stepWaitChoices().at(static_cast<std::size_t>(chosen));
    Action changed = step;
    // A choice of zero is stored as no wait at all, so a step has one form for "no pause"; a
    // choice of 2 would be stored as 2.
    changed.wait = seconds == 0 ? std::nullopt : std::optional<double>(seconds);
    commitSteps(replaceStep(steps, index, changed));
  });
  layout->addWidget(wait, 0, Qt::AlignVCenter);

  // The helper captures locals by reference and is called only inside this method; the click
  // handler it connects owns its change function by value, so it outlives the call.
  auto button = [&](const QString& text, const std::string& name, bool enabled,
                    std::function<std::vector<Action>()> change) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setFixedWidth(22);
    b->setEnabled(enabled);
    b->setAccessibleName(QString::fromStdString(name + " step " + n));
    connect(b, &QToolButton::clicked, this, [this, change = std::move(change)] { commitSteps(change()); });
    layout->addWidget(b, 0, Qt::AlignVCenter);
  };
  // Disabling the first row's button also guards the arithmetic: index is unsigned, so 0 - 1 would
  // wrap to a huge position. The change function runs on a click, not while the row is built.
  button("\u2191", "Move up", index > 0, [steps, index] { return swapSteps(steps, index, index - 1); });
  // With three steps the last row has index 2, and 2 + 1 < 3 is false, so it can't be moved past
  // the end.
  button("\u2193", "Move down", index + 1 < steps.size(),
         [steps, index] { return swapSteps(steps, index, index + 1); });
  button("\u2715", "Remove", true, [steps, index] { return removeStep(steps, index); });
  layout->addStretch(1);
  return row;
}

// Picks the control by step type; each one reports through change, which replaces this step in the
// copied list and commits. The step's wait is passed along each time, since a rebuilt step would
// otherwise lose it.
QWidget* MacroStepsSheet::makeStepEditor(std::size_t index, const Action& step, const std::vector<Action>& steps) {
  auto change = [this, index, steps](Action changed) { commitSteps(replaceStep(steps, index, std::move(changed))); };
  const std::optional<double> wait = step.wait;

  if (step.type == "app") {
    auto* popup = new QComboBox;
    followsParentLook(popup);
    std::vector<std::string> names = needs_.installedAppNames ? needs_.installedAppNames() : std::vector<std::string>{};
    // An application that isn't in the list, or an empty list, still gets its entry at the top;
    // without it the popup couldn't show the stored value.
    if (std::find(names.begin(), names.end(), step.value) == names.end()) names.insert(names.begin(), step.value);
    for (const auto& name : names) popup->addItem(QString::fromStdString(name));
    popup->setCurrentText(QString::fromStdString(step.value));
    popup->setAccessibleName("Application");
    connect(popup, &QComboBox::activated, this,
            [popup, change, wait](int) { change(stepOf("app", popup->currentText().toStdString(), wait)); });
    return popup;
  }
  if (step.type == "url" || step.type == "shortcut") {
    auto* field = new QLineEdit(QString::fromStdString(step.value));
    field->setPlaceholderText(step.type == "url" ? "https://\u2026" : "Name in the Shortcuts app");
    field->setAccessibleName(step.type == "url" ? "Web address" : "Shortcut name");
    const std::string type = step.type;
    const std::string old = step.value;
    // Compares with the value from when the row was built. A field emptied by the user counts as a
    // change and is committed as an empty value.
    connect(field, &QLineEdit::editingFinished, this, [field, change, type, old, wait] {
      const std::string typed = trimBlanks(field->text().toStdString());
      // Return and the loss of focus both end the edit; only a change is saved.
      if (typed == old) return;
      change(stepOf(type, typed, wait));
    });
    return field;
  }
  if (step.type == "hotkey" && !isLockScreen(step)) {
    // The recorder and the plain text field share this callback, so both store the shortcut in the
    // same way. Only the text field filters out unchanged values.
    auto record = [change, wait](const std::string& keys) { change(stepOf("hotkey", keys, wait)); };
    if (needs_.makeRecorder) return needs_.makeRecorder(step.value, record);
    auto* field = new QLineEdit(QString::fromStdString(step.value));
    field->setAccessibleName("Shortcut");
    field->setPlaceholderText("cmd+shift+4");
    const std::string old = step.value;
    connect(field, &QLineEdit::editingFinished, this, [field, record, old] {
      const std::string typed = trimBlanks(field->text().toStdString());
      if (typed != old) record(typed);
    });
    return field;
  }
  if (step.type == "media") {
    auto* popup = new QComboBox;
    followsParentLook(popup);
    const auto& choices = mediaKeyChoices();
    // A stored value that matches no choice shows the first one, but the step itself stays as it
    // is until the user picks something.
    int current = 0;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      popup->addItem(QString::fromStdString(choices[i].title));
      if (choices[i].value == step.value && current == 0) current = static_cast<int>(i);
    }
    popup->setCurrentIndex(current);
    popup->setAccessibleName("Media key");
    connect(popup, &QComboBox::activated, this, [change, wait](int chosen) {
      change(stepOf("media", mediaKeyChoices().at(static_cast<std::size_t>(chosen)).value, wait));
    });
    return popup;
  }
  if (step.type == "volume") {
    auto* popup = new QComboBox;
    followsParentLook(popup);
    for (int level : volumeStepChoices()) popup->addItem(QString::fromStdString(volumeStepTitle(level)));
    popup->setCurrentIndex(static_cast<int>(volumeStepIndex(step.value)));
    popup->setAccessibleName("Volume");
    connect(popup, &QComboBox::activated, this, [change, wait](int chosen) {
      // The level is stored as decimal text: picking 40 gives the value "40", which
      // volumeStepIndex maps back to a popup row on the next rebuild.
      change(stepOf("volume", std::to_string(volumeStepChoices().at(static_cast<std::size_t>(chosen))), wait));
    });
    return popup;
  }
  // Lock Screen and types without an editor get an empty widget; the caller gives it the usual
  // width, so the wait column stays aligned.
  return new QWidget;
}

// Replaces all steps of the module in one commit; the function given to commit owns copies of the
// id and the list. The rows are rebuilt whatever the outcome, which also destroys the control that
// sent the change, so callers must not use row widgets afterwards.
void MacroStepsSheet::commitSteps(const std::vector<Action>& steps) {
  const std::string id = moduleId_;
  context_.commit([id, steps](const Layout& deck) { return setMacroSteps(deck, id, steps); });
  reloadSteps();
}

void MacroStepsSheet::addStep(std::size_t templateIndex) {
  // Starts from the deck's current steps and not from a row's copy, so the new step goes after
  // whatever is saved now.
  std::vector<Action> steps = macroStepsOf(context_.layout(), moduleId_);
  steps.push_back(stepTemplates().at(templateIndex).step);
  commitSteps(steps);
}

}  // namespace kestrune::editor
