#pragma once
// A sheet of the editor window: a window-modal panel with a title and a fixed size, in
// the editor's dark look, that closes only through "Done" (Return). Escape and the
// window manager's close do what "Done" does, since every change was saved already.
// Closing releases it.
#include <QDialog>

class QPushButton;

namespace kestrune::editor {

class Sheet : public QDialog {
  Q_OBJECT

 public:
  Sheet(QWidget* window, const QString& title, QSize size);

  // True while a sheet is open on the window (a second sheet is not begun then).
  static bool isOpenOn(const QWidget* window);

  // Shows the sheet over its window.
  void begin();
  // What "Done" does: hides the sheet and releases it once control returns to the loop.
  void finish();

 signals:
  void ended();

 protected:
  // "Done" with Return as its key; pressing it finishes the sheet.
  QPushButton* makeDoneButton();
  void reject() override { finish(); }

 private:
  bool ended_ = false;
};

}  // namespace kestrune::editor
