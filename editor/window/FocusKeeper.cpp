/*
 * Carries the keyboard focus of a panel over a rebuild of its controls. The calls go in order:
 * focusSpotIn while the old controls stand, parkFocus, the rebuild, then restoreFocus on the same
 * root. Both ends list the controls through focusable, so the counts taken before mean the same
 * afterwards.
 */
#include "editor/window/FocusKeeper.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace kestrune::editor {

namespace {

// The controls a user reaches with Tab inside root, in the order they were made.
std::vector<QWidget*> focusable(QWidget* root) {
  std::vector<QWidget*> out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // isVisibleTo asks whether the control would show if root did, so the list is the same while
    // the window itself is hidden.
    if (w->isWindow() || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(root)) continue;
    // A control's own parts (a pop-up's list) count as the control.
    if (w->focusProxy()) continue;
    out.push_back(w);
  }
  return out;
}

QWidget* currentFocus(QWidget* root) {
  QWidget* focus = QApplication::focusWidget();
  // While another window is active, the panel's own window still remembers which of its widgets
  // had the focus.
  if (!focus || focus->window() != root->window()) focus = root->window()->focusWidget();
  return focus;
}

}  // namespace

std::optional<FocusSpot> focusSpotIn(QWidget* root) {
  QWidget* focus = currentFocus(root);
  // After parkFocus the focus is on root itself, which counts as no spot, so the spot has to be
  // taken first.
  if (!focus || focus == root || !root->isAncestorOf(focus)) return std::nullopt;
  const auto controls = focusable(root);
  // The focus may sit in a part of a control; the control is the nearest one listed.
  for (QWidget* w = focus; w && w != root; w = w->parentWidget()) {
    const auto at = std::find(controls.begin(), controls.end(), w);
    if (at == controls.end()) continue;
    // Kind and name are held as values, not as a pointer to the widget, so the spot outlives the
    // control.
    FocusSpot spot{w->metaObject()->className(), w->accessibleName(), 0, static_cast<int>(at - controls.begin()),
                   std::nullopt};
    if (auto* field = qobject_cast<QLineEdit*>(w); field && field->isModified()) spot.typed = field->text();
    // Counts the equal controls before this one: the third "Delete" button gets nth 2.
    for (auto it = controls.begin(); it != at; ++it)
      if ((*it)->metaObject()->className() == spot.kind && (*it)->accessibleName() == spot.name) ++spot.nth;
    return spot;
  }
  return std::nullopt;
}

void parkFocus(QWidget* root) {
  // Blocked before the focus moves, since setFocus makes the old field lose it at once. Nothing
  // here lifts the block, so a control kept through the rebuild would stay silent.
  for (QWidget* w : root->findChildren<QWidget*>()) w->blockSignals(true);
  root->setFocus(Qt::OtherFocusReason);
}

bool restoreFocus(QWidget* root, const FocusSpot& spot) {
  const auto controls = focusable(root);
  if (controls.empty()) return false;
  int nth = 0;
  // nth++ runs only for a control whose kind and name match, so others do not use up the count.
  for (QWidget* w : controls)
    if (w->metaObject()->className() == spot.kind && w->accessibleName() == spot.name && nth++ == spot.nth) {
      if (auto* field = qobject_cast<QLineEdit*>(w); field && spot.typed) {
        field->setText(*spot.typed);
        // setText clears the modified flag; set again, the text still counts as unsaved at the
        // next focusSpotIn.
        field->setModified(true);
      }
      w->setFocus(Qt::OtherFocusReason);
      return true;
    }
  controls[std::min<std::size_t>(static_cast<std::size_t>(spot.ordinal), controls.size() - 1)]->setFocus(
      Qt::OtherFocusReason);
  return true;
}

}  // namespace kestrune::editor
