/*
 * Sets Qt's window propagation attribute on popups, so they inherit their parent's palette and
 * font; null pointers are ignored.
 */
#include "editor/window/DarkLook.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QWidget>

namespace kestrune::editor {

void followsParentLook(QWidget* popup) {
  if (popup) popup->setAttribute(Qt::WA_WindowPropagation, true);
}

void followsParentLook(QComboBox* box) {
  if (box && box->view()) followsParentLook(box->view()->window());
}

}  // namespace kestrune::editor
