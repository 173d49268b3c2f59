#pragma once
// Pop-ups (menus, the lists of choice buttons) are windows of their own and would take
// the desktop's light palette, white inside the dark editor. These take the palette of
// the control they open from, now and whenever it changes.
class QComboBox;
class QWidget;

namespace kestrune::editor {

void followsParentLook(QWidget* popup);
// The choice button's list.
void followsParentLook(QComboBox* box);

}  // namespace kestrune::editor
