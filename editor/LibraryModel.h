#pragma once
// The library outline's rows: a category row per category with an item row per item.
// Only item rows can be dragged; their drag data is the item's template under the
// library's own type.
#include <QAbstractItemModel>
#include <memory>
#include <optional>
#include <vector>

#include "editor/core/LibraryCatalog.h"

namespace kestrune::editor {

class LibraryModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  // One outline row: a category row (with its item rows as children) or an item row.
  struct Node {
    std::optional<LibraryCategory> category;
    std::optional<LibraryItem> item;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
  };

  explicit LibraryModel(QObject* parent = nullptr);
  ~LibraryModel() override;

  // Replaces every row with new ones for these categories.
  void setCategories(const std::vector<LibraryCategory>& categories);
  const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }
  // The row's node, or nullptr for an invalid index.
  const Node* nodeAt(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override;

 private:
  std::vector<std::unique_ptr<Node>> nodes_;
};

}  // namespace kestrune::editor
