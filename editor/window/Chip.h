#pragma once
// The round page chip of the row under the canvas: the page's number ("1", "2", …) or
// "+" for the chip that adds a page. A click or an accessibility press runs onClick; the
// row is rebuilt with new chips rather than updated.
#include <QAbstractButton>
#include <functional>

namespace kestrune::editor {

class Chip : public QAbstractButton {
  Q_OBJECT

 public:
  Chip(const QString& text, bool selected, QWidget* parent = nullptr);

  bool selected() const { return selected_; }
  std::function<void()> onClick;

  QSize sizeHint() const override { return {30, 30}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // "Add page" for "+", else "Page " and the number.
  static QString accessibleLabel(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool selected_;
};

}  // namespace kestrune::editor
