/*
 * Ties a search field to the library tree. Each change of the text is stored as the query and runs
 * a rebuild, which filters the full catalogue, refills the model and then opens categories. Double
 * click and Return both end in one activation routine that looks at the tree's current selection.
 * Assigning the catalogue notifies nobody, so the owner has to call the rebuild after filling it.
 */
#include "editor/LibraryController.h"

#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>

#include "editor/AppIcon.h"
#include "editor/LibraryModel.h"
#include "editor/LibraryOutline.h"
#include "editor/ThemeColor.h"

namespace kestrune::editor {

LibraryController::LibraryController(QWidget* parent)
    : QWidget(parent),
      search_(new QLineEdit(this)),
      outline_(new LibraryOutline(this)),
      model_(new LibraryModel(this)) {
  // A plain child widget paints no background of its own unless this is set, so the Window colour
  // below would not show.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, themeColor(Theme::panel));
  background.setColor(QPalette::Base, themeColor(Theme::panel));
  background.setColor(QPalette::Text, themeColor(Theme::text));
  setPalette(background);

  search_->setPlaceholderText(QStringLiteral("Search"));
  search_->setClearButtonEnabled(true);

  outline_->setModel(model_);
  outline_->setAccessibleName(QStringLiteral("Action library"));
  outline_->setPalette(background);

  auto* searchRow = new QVBoxLayout;
  searchRow->setContentsMargins(14, 14, 14, 0);
  searchRow->addWidget(search_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addLayout(searchRow);
  column->addWidget(outline_, 1);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    query_ = text.toStdString();
    rebuild();
  });
  connect(outline_, &QTreeView::doubleClicked, this, [this] { activateSelection(); });
  // The callback is a plain std::function, which Qt does not disconnect as it does the connections
  // above. The guarded pointer turns null once the controller is gone, and a late Return then does
  // nothing.
  QPointer<LibraryController> self(this);
  outline_->onReturn = [self] {
    if (self) self->activateSelection();
  };
}

LibraryController::~LibraryController() = default;

void LibraryController::rebuild() {
  const auto shown = filterLibrary(all, query_);
  std::vector<std::string> apps;
  for (const auto& category : shown)
    for (const auto& item : category.items)
      if (item.app) apps.push_back(*item.app);
  // Comes before the model is refilled, because the rows ask for these icons one at a time when
  // they are painted.
  preloadAppIcons(apps);
  model_->setCategories(shown);
  // The reset inside setCategories() makes the view forget which rows were open, so expansion is
  // applied afterwards and from scratch. A category the user closed by hand can therefore reopen
  // at the next keystroke. Position i in the nodes is also top-level row i.
  const auto& nodes = model_->nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (libraryCategoryExpanded(*nodes[i]->category, query_)) outline_->expand(model_->index(static_cast<int>(i), 0));
}

void LibraryController::activateSelection() {
  const QModelIndexList selected = outline_->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  const QModelIndex index = selected.front();
  const LibraryModel::Node* node = model_->nodeAt(index);
  if (!node) return;
  if (node->item) {
    if (onAdd) onAdd(node->item->info);
    return;
  }
  // The outline has its own double-click expansion switched off, so this is the one toggle per
  // double click; with both active they would cancel out.
  outline_->setExpanded(index, !outline_->isExpanded(index));
}

}  // namespace kestrune::editor
