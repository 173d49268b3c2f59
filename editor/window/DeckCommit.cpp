// The one path every edit of the window is saved through: the check against the file on
// disk, validation, the save with deck.json.prev and the reload, and the undo step; with
// the conflict alert and the error line when it fails.
#include <QLabel>

#include "editor/window/DeckAlerts.h"
#include "editor/window/DeckWindowController.h"

namespace kestrune::editor {

void DeckWindowController::save(const Layout& deck, bool force) {
  const Layout old = layout_;
  // Another program's change is never overwritten unasked: the file must still be the
  // one the deck in force came from (both missing counts as the same).
  if (!force && deck_.changedOnDisk()) throw DeckConflict();
  deck_.save(deck);  // the revision goes up, every iPad gets the deck, this window follows
  history_.record(old);
}

DeckWindowController::Committed DeckWindowController::commitEdit(const DeckEdit& edit, const SelectionRule& rule) {
  try {
    save(edit(layout_), false);
  } catch (const DeckConflict&) {
    return resolveConflict(edit);
  } catch (const std::exception& error) {
    showError(error.what());
    refresh();  // a dragged module goes back to its place
    return Committed::no;
  }
  hideError();
  if (rule) selectedId_ = rule();
  reload();
  return Committed::yes;
}

DeckWindowController::Committed DeckWindowController::resolveConflict(const DeckEdit& edit) {
  if (askLoadFile(this)) {
    deck_.reload();  // the edit is dropped; the window follows the file
    return Committed::no;
  }
  // Keep My Edit: the edit again on the working copy, written over the file, whose
  // version stays as deck.json.prev. A failure here is shown, never swallowed.
  Layout next;
  try {
    next = edit(layout_);
  } catch (const std::exception& error) {
    showError(error.what());
    refresh();
    return Committed::no;
  }
  try {
    save(next, true);
  } catch (const std::exception& error) {
    showError(error.what());
    reload();
    return Committed::no;
  }
  reload();
  return Committed::yes;
}

void DeckWindowController::restoreStep(const Layout& deck) {
  // Undo and redo say nothing either way. A step that cannot be saved (the file changed
  // outside, a rule, the disk) is used up and the window shows the loaded deck, which
  // that failure left as it was; the error line keeps what the last edit put there.
  try {
    save(deck, false);
  } catch (const std::exception&) {
  }
  reload();
}

void DeckWindowController::undo() {
  history_.undo([this](const Layout& deck) { restoreStep(deck); });
}

void DeckWindowController::redo() {
  history_.redo([this](const Layout& deck) { restoreStep(deck); });
}

}  // namespace kestrune::editor
