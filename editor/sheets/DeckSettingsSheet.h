#pragma once
// The editor's "Settings" sheet: the deck settings pane of the program (permissions,
// widget options, the deck backup) above a row with "Done". The pane comes from the
// program, which knows the server and the settings; the sheet only holds it and releases
// it with itself, so every opening starts from the stored settings.
#include <QPointer>

#include <functional>

#include "editor/sheets/Sheet.h"

class QPushButton;

namespace kestrune::editor {

// Makes a new deck settings pane; empty for a window that has no program behind it
// (the one drawn for screenshots).
using SettingsPaneMaker = std::function<QWidget*()>;

class DeckSettingsSheet : public Sheet {
  Q_OBJECT

 public:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 600;

  // Builds the sheet around the pane, which it takes over; it is not shown.
  DeckSettingsSheet(QWidget* pane, QWidget* window);

  QPushButton* doneButton() const { return done_; }
  QWidget* pane() const { return pane_; }

  // The window's "Settings": opens a sheet with a new pane, unless there is no window or
  // no pane maker, or a sheet is already open on the window. The opened sheet, or none.
  static DeckSettingsSheet* showSettings(QWidget* window, const SettingsPaneMaker& makePane);

 private:
  QPointer<QWidget> pane_;
  QPushButton* done_;
};

}  // namespace kestrune::editor
