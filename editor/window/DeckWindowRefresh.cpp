// Following the loaded deck: the working copy, the page shown, the selection, and the
// pull-down, chips and inspector rebuilt from them.
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QToolButton>

#include "editor/GridView.h"
#include "editor/window/Chip.h"
#include "editor/window/DeckWindowController.h"
#include "editor/window/FittedText.h"
#include "editor/window/FocusKeeper.h"

namespace kestrune::editor {

namespace {

// Menu and button texts take "&" as a mnemonic marker; a page called "R&D" must show
// as typed.
QString plainMenuText(const std::string& text) { return QString::fromStdString(text).replace('&', "&&"); }

// The widest a page's name is shown in the Pages menu.
constexpr int kMenuNameWidth = 420;

bool hasModule(const Layout& deck, const std::string& id) {
  for (const auto& page : deck.pages)
    for (const auto& m : page.modules)
      if (m.id == id) return true;
  return false;
}

}  // namespace

const Page* DeckWindowController::currentPage() const {
  return pageIndex_ < layout_.pages.size() ? &layout_.pages[pageIndex_] : nullptr;
}

void DeckWindowController::reload() {
  layout_ = deck_.deck();
  // The page is followed by position: a page deleted elsewhere shows the one now there.
  pageIndex_ = std::min(pageIndex_, layout_.pages.empty() ? std::size_t{0} : layout_.pages.size() - 1);
  if (selectedId_ && !hasModule(layout_, *selectedId_)) selectedId_.reset();
  refresh();
}

void DeckWindowController::refresh() {
  const Page* page = currentPage();
  grid_->page = page ? std::optional<Page>(*page) : std::nullopt;
  grid_->folderPage = page && isFolderPage(layout_, page->name);
  grid_->selectedId = selectedId_;
  grid_->update();
  rebuildPageMenu();
  rebuildChips();
  rebuildInspector();
  if (hooks.refreshPageSettings) hooks.refreshPageSettings();
}

void DeckWindowController::showPage(std::size_t index) {
  if (index >= layout_.pages.size() || index == pageIndex_) return;
  // A click on a page chip takes no focus, so a field of the inspector that is still
  // being typed in would go with the old page's inspector and take the text with it: its
  // editing ends first, which saves it. That save may change the deck.
  if (QWidget* focus = focusWidget(); focus && inspectorHost_->isAncestorOf(focus)) {
    focus->clearFocus();
    if (index >= layout_.pages.size() || index == pageIndex_) return;
  }
  pageIndex_ = index;
  selectedId_.reset();
  refresh();
}

void DeckWindowController::selectModule(const std::optional<std::string>& id) {
  selectedId_ = id;
  grid_->selectedId = id;
  grid_->update();
  rebuildInspector();
}

void DeckWindowController::rebuildInspector() {
  // The control the user was on (or had just tabbed to) keeps the focus through the
  // rebuild; meanwhile it waits on the host, so the old controls going moves it nowhere.
  const auto spot = focusSpotIn(inspectorHost_);
  if (spot) parkFocus(inspectorHost_);
  // The inspector's controls of the last selection go, whatever they were.
  if (QLayout* row = inspectorHost_->layout())
    while (QLayoutItem* item = row->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
  for (QWidget* w : inspectorHost_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    w->hide();
    w->deleteLater();
  }
  inspectorEmpty_->setVisible(!selectedId_);
  // The recorder of a key just added starts once, when its own inspector is built (the
  // rebuild of the reload comes before the new key is selected).
  std::optional<std::string> record;
  if (recordId_ && recordId_ == selectedId_) record = std::exchange(recordId_, std::nullopt);
  if (hooks.rebuildInspector) hooks.rebuildInspector(inspectorHost_, record);
  // With no control left (the module was removed), the canvas takes the keyboard.
  if (spot && !restoreFocus(inspectorHost_, *spot)) grid_->setFocus(Qt::OtherFocusReason);
}

void DeckWindowController::rebuildPageMenu() {
  const Page* current = currentPage();
  pageButton_->setText(current ? plainMenuText(current->name) : QStringLiteral("Kestrune"));
  setPlainToolTip(pageButton_, current ? QString::fromStdString(current->name) : QString());
  relayoutHeader();
  // The item that was chosen may be the one running this rebuild: it goes later.
  for (QAction* item : pageMenu_->actions()) {
    pageMenu_->removeAction(item);
    item->deleteLater();
  }
  for (std::size_t i = 0; i < layout_.pages.size(); ++i) {
    const std::string& name = layout_.pages[i].name;
    // A long name is cut so the menu stays within the screen; the tool tip has all of it.
    const QString full = QString::fromStdString(name);
    const QString cut = elidedLine(full, pageMenu_->font(), kMenuNameWidth);
    QAction* item = pageMenu_->addAction(
        QString(cut + (isFolderPage(layout_, name) ? QStringLiteral("  (folder)") : QString())).replace('&', "&&"));
    if (cut != full) setPlainToolTip(item, full);
    item->setCheckable(true);
    item->setChecked(i == pageIndex_);
    connect(item, &QAction::triggered, this, [this, i] { showPage(i); });
  }
  pageMenu_->addSeparator();
  const std::pair<const char*, void (DeckWindowController::*)()> commands[] = {
      {"New Page\u2026", &DeckWindowController::addPageTapped},
      {"Rename Page\u2026", &DeckWindowController::renamePageTapped},
      {"Move Page Earlier", &DeckWindowController::movePageEarlier},
      {"Move Page Later", &DeckWindowController::movePageLater},
      {"Delete Page\u2026", &DeckWindowController::deletePageTapped},
  };
  // Always enabled: each command ignores what it cannot do.
  for (const auto& [title, command] : commands)
    connect(pageMenu_->addAction(QString::fromUtf8(title)), &QAction::triggered, this, command);
}

void DeckWindowController::rebuildChips() {
  while (QLayoutItem* item = chipsLayout_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  for (std::size_t i = 0; i < layout_.pages.size(); ++i) {
    auto* chip = new Chip(QString::number(i + 1), i == pageIndex_, chips_);
    setPlainToolTip(chip, QString::fromStdString(layout_.pages[i].name));
    chip->onClick = [this, i] { showPage(i); };
    chipsLayout_->addWidget(chip);
    chip->show();  // at once: a layout shows a new child only on the next event loop turn
  }
  auto* add = new Chip(QStringLiteral("+"), false, chips_);
  add->setToolTip(QStringLiteral("New Page\u2026"));
  add->onClick = [this] { addPageTapped(); };
  chipsLayout_->addWidget(add);
  add->show();
}

}  // namespace kestrune::editor
