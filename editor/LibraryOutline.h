#pragma once
// The library's tree: rows 34 pixels high, Return and keypad Enter handed to `onReturn`
// (and consumed even without one), every other key handled as usual.
#include <QTreeView>
#include <functional>

namespace kestrune::editor {

class LibraryOutline : public QTreeView {
  Q_OBJECT

 public:
  explicit LibraryOutline(QWidget* parent = nullptr);

  std::function<void()> onReturn;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kestrune::editor
