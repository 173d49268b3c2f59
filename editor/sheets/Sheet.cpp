/*
 * Implements a window-modal dialog that ends through finish(), which hides it, emits ended() and
 * defers its deletion.
 */
#include "editor/sheets/Sheet.h"

#include <QPushButton>

#include "editor/sheets/SheetWidgets.h"

namespace kestrune::editor {

Sheet::Sheet(QWidget* window, const QString& title, QSize size)
    : QDialog(window, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(title);
  setWindowModality(Qt::WindowModal);
  setFixedSize(size);
  setPalette(editorPalette());
  setAutoFillBackground(true);
  setProperty("kestruneSheet", true);
}

bool Sheet::isOpenOn(const QWidget* window) {
  if (!window) return false;
  // A finished sheet remains a child until its deferred delete, so ended_ keeps it from counting.
  for (const auto* sheet : window->findChildren<Sheet*>(Qt::FindDirectChildrenOnly))
    if (!sheet->ended_) return true;
  return false;
}

void Sheet::begin() { open(); }

void Sheet::finish() {
  if (ended_) return;
  // Set before hide() and the signal, so a nested call cannot emit or delete twice.
  ended_ = true;
  hide();
  emit ended();
  deleteLater();
}

QPushButton* Sheet::makeDoneButton() {
  auto* done = new QPushButton("Done");
  done->setDefault(true);
  done->setAutoDefault(true);
  connect(done, &QPushButton::clicked, this, &Sheet::finish);
  return done;
}

}  // namespace kestrune::editor
