/*
 * Holds the filtered library as a two-level tree of nodes and answers the view's questions from
 * it. Every index carries a raw pointer to its node, which is how lookups get from an index back
 * to the category or item. Refilling destroys all nodes, so it happens inside a model reset and
 * node pointers or indexes from before must not be used afterwards. A node carries either a
 * category or an item, and that choice decides its text, icon, font and whether it can be dragged.
 */
#include "editor/LibraryModel.h"

#include <QIcon>
#include <QPixmap>
#include <map>
#include <tuple>

#include "editor/AppIcon.h"
#include "editor/CanvasText.h"
#include "editor/Glyphs.h"
#include "editor/LibraryPayload.h"
#include "editor/ThemeColor.h"

namespace kestrune::editor {

namespace {

// Rows are painted often; each glyph picture is made once per colour and size.
QIcon glyphIcon(const std::string& glyph, const QColor& color, int side) {
  // Shared by all models and kept until the process ends. The colour's alpha is part of the key,
  // so two strengths of one colour get separate pictures.
  static std::map<std::tuple<std::string, QRgb, int>, QIcon> made;
  const auto key = std::make_tuple(glyph, color.rgba(), side);
  if (const auto found = made.find(key); found != made.end()) return found->second;
  QIcon icon;
  // One picture for ordinary screens and one for double density, so the icon can pick the sharper
  // one; a size of 20 is rendered for ratios 1 and 2.
  for (qreal ratio : {1.0, 2.0}) icon.addPixmap(QPixmap::fromImage(glyphImage(glyph, color, side, ratio)));
  made.emplace(key, icon);
  return icon;
}

}  // namespace

LibraryModel::LibraryModel(QObject* parent) : QAbstractItemModel(parent) {}
LibraryModel::~LibraryModel() = default;

void LibraryModel::setCategories(const std::vector<LibraryCategory>& categories) {
  // Views must let go of their indexes before the nodes behind them are destroyed, and may ask for
  // new ones only once the tree is complete.
  beginResetModel();
  nodes_.clear();
  for (const auto& category : categories) {
    auto node = std::make_unique<Node>();
    node->category = category;
    for (const auto& item : category.items) {
      auto child = std::make_unique<Node>();
      child->item = item;
      // The plain pointer stays valid while the list of nodes grows: the vector moves the owning
      // pointers, not the nodes they own.
      child->parent = node.get();
      node->children.push_back(std::move(child));
    }
    nodes_.push_back(std::move(node));
  }
  endResetModel();
}

const LibraryModel::Node* LibraryModel::nodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<const Node*>(index.internalPointer()) : nullptr;
}

QModelIndex LibraryModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  // An item node has no children, so asking below one finds an empty list and gives an invalid
  // index.
  const auto& rows = parent.isValid() ? nodeAt(parent)->children : nodes_;
  if (row >= static_cast<int>(rows.size())) return {};
  return createIndex(row, 0, rows[static_cast<std::size_t>(row)].get());
}

QModelIndex LibraryModel::parent(const QModelIndex& child) const {
  const Node* node = nodeAt(child);
  if (!node || !node->parent) return {};
  // A node does not store its own row, so the category's row is found by searching the top level:
  // for an item of the third category the result is row 2. Category rows have no parent and have
  // already returned.
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].get() == node->parent) return createIndex(static_cast<int>(i), 0, node->parent);
  return {};
}

int LibraryModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 of a row has children.
  if (parent.column() > 0) return 0;
  const auto& rows = parent.isValid() ? nodeAt(parent)->children : nodes_;
  return static_cast<int>(rows.size());
}

int LibraryModel::columnCount(const QModelIndex&) const { return 1; }

QVariant LibraryModel::data(const QModelIndex& index, int role) const {
  const Node* node = nodeAt(index);
  if (!node) return {};
  if (node->category) {
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return QString::fromStdString(node->category->name);
      case Qt::DecorationRole:
        return glyphIcon(node->category->glyph, themeColor(Theme::text), 22);
      case Qt::FontRole:
        return canvasFont(14, QFont::Bold);
      case Qt::ForegroundRole:
        return themeColor(Theme::text);
      default:
        return {};
    }
  }
  // No category means this is an item node, since setCategories() fills exactly one of the two;
  // the dereference depends on that.
  const LibraryItem& item = *node->item;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return QString::fromStdString(item.title);
    case Qt::DecorationRole:
      // An application's own icon comes first. Without an application, or when no icon is found
      // for it, the item's glyph is used, and "app" if it names none.
      if (item.app)
        if (const auto icon = appIcon(*item.app)) return *icon;
      return glyphIcon(item.glyph.value_or("app"), themeColor(Theme::muted), 20);
    case Qt::FontRole:
      return canvasFont(13);
    case Qt::ForegroundRole:
      return themeColor(Theme::text);
    default:
      return {};
  }
}

Qt::ItemFlags LibraryModel::flags(const QModelIndex& index) const {
  const Node* node = nodeAt(index);
  if (!node) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (node->item) f |= Qt::ItemIsDragEnabled;  // a category row starts no drag
  return f;
}

QStringList LibraryModel::mimeTypes() const { return {libraryMimeType()}; }

QMimeData* LibraryModel::mimeData(const QModelIndexList& indexes) const {
  // One item at a time: the first item row among the dragged rows; categories give none.
  for (const QModelIndex& index : indexes)
    if (const Node* node = nodeAt(index); node && node->item) return libraryMimeData(node->item->info);
  // With no drag data the view does not start a drag at all.
  return nullptr;
}

Qt::DropActions LibraryModel::supportedDragActions() const { return Qt::CopyAction; }

}  // namespace kestrune::editor
