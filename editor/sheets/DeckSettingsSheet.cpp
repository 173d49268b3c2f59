/*
 * Wraps a given pane in a scroll area above a row with the closing button and opens the result as
 * a sheet. The static opener makes the pane only after its checks pass, then hands it to the
 * constructor.
 */
#include "editor/sheets/DeckSettingsSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrune::editor {

DeckSettingsSheet::DeckSettingsSheet(QWidget* pane, QWidget* window)
    : Sheet(window, "Settings", QSize(kWidth, kHeight)), pane_(pane) {
  auto* content = new QVBoxLayout(this);
  content->setContentsMargins(0, 0, 0, 0);
  content->setSpacing(0);
  // A pane taller than the sheet (large fonts) scrolls; "Done" always stays in view.
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  if (pane) {
    pane->setAutoFillBackground(false);
    // The scroll area takes ownership of the pane, so it is destroyed with the sheet; pane_ is a
    // guarded pointer and turns null then.
    scroll->setWidget(pane);
  }
  content->addWidget(scroll, 1);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 24, 20);
  row->addStretch(1);
  done_ = makeDoneButton();
  row->addWidget(done_);
  content->addLayout(row);
}

DeckSettingsSheet* DeckSettingsSheet::showSettings(QWidget* window, const SettingsPaneMaker& makePane) {
  // Checked before makePane is called, so no pane is built that nothing would own.
  if (!window || !makePane || Sheet::isOpenOn(window)) return nullptr;
  QWidget* pane = makePane();
  if (!pane) return nullptr;
  auto* sheet = new DeckSettingsSheet(pane, window);
  sheet->begin();
  return sheet;
}

}  // namespace kestrune::editor
