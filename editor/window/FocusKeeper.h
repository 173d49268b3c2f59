#pragma once
// Keyboard focus across a rebuild of a panel's controls. The inspector is built anew
// after every commit; without this the focus would fall to whatever control comes next
// in the window when the old ones go (the first page chip), and Tab order and Space
// would act there. A control is known by what a user knows it by: its kind, its
// accessible name and which of those it is; the control built in its place takes the
// focus back, and a text field the text typed into it that was not saved yet (the deck
// may be reloaded while the user types, by the iPad's edits).
#include <QByteArray>
#include <QString>
#include <optional>

class QWidget;

namespace kestrune::editor {

struct FocusSpot {
  QByteArray kind;  // the control's class
  QString name;     // its accessible name
  int nth = 0;      // among the panel's controls of that kind and name
  int ordinal = 0;  // among all of the panel's focusable controls
  // A text field's text typed since its editing last ended (its fields clear their
  // modified flag when they save).
  std::optional<QString> typed;
};

// Where the focus is inside `root` (not `root` itself), or nothing.
std::optional<FocusSpot> focusSpotIn(QWidget* root);

// Parks the focus on `root` itself, so taking the old controls away moves it nowhere
// else, and silences every old control (a field losing the focus would end its editing
// once more).
void parkFocus(QWidget* root);

// Gives the focus to the control at the spot among the controls now in `root`: the same
// kind and name, else the control at the same place in the Tab order. False when
// `root` holds no focusable control.
bool restoreFocus(QWidget* root, const FocusSpot& spot);

}  // namespace kestrune::editor
