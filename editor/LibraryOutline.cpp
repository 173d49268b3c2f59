/*
 * Sets up the tree as a single-selection, drag-only list without a header, and takes Return and
 * Enter before the base class can treat them as its own activation or editing keys.
 */
#include "editor/LibraryOutline.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace kestrune::editor {

namespace {

class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(34);
    return size;
  }
};

}  // namespace

LibraryOutline::LibraryOutline(QWidget* parent) : QTreeView(parent) {
  setHeaderHidden(true);
  setIndentation(14);
  // Lets the view measure one row and reuse its height for the rest, which holds because the
  // delegate gives every row the same height.
  setUniformRowHeights(true);
  setIconSize(QSize(22, 22));
  // A view does not own its delegate; the parent passed here is what deletes it.
  setItemDelegate(new RowDelegate(this));
  setExpandsOnDoubleClick(false);  // a double click activates the row instead
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setDefaultDropAction(Qt::CopyAction);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTextElideMode(Qt::ElideRight);
  setFrameShape(QFrame::NoFrame);
}

void LibraryOutline::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (onReturn) onReturn();
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace kestrune::editor
