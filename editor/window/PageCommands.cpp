// The page commands of the pull-down and the "+" chip: new, rename, move and delete.
// Each saves through the commit and then decides which page the window shows.
#include "editor/core/PageEdits.h"
#include "editor/window/DeckAlerts.h"
#include "editor/window/DeckWindowController.h"
#include "editor/window/TextPrompt.h"
#include "model/Trim.h"

namespace kestrune::editor {

namespace {

SelectionRule clearSelection() {
  return [] { return std::optional<std::string>(); };
}

// "Delete “Desk”?" with what goes with the page.
std::string deleteQuestionInfo(const Page& page, const std::vector<std::string>& folderKeys) {
  std::string info;
  if (!page.modules.empty()) info += "Its " + std::to_string(page.modules.size()) + " module(s) go with it. ";
  if (!folderKeys.empty()) {
    info += "Folder keys that open it are removed too: ";
    for (std::size_t i = 0; i < folderKeys.size(); ++i) info += (i ? ", " : "") + folderKeys[i];
    info += ". ";
  }
  return info + "You can undo with Ctrl+Z.";
}

}  // namespace

void DeckWindowController::addPageTapped() {
  const auto name = promptForText(this, "New page", "Name", "Page " + std::to_string(layout_.pages.size() + 1));
  if (!name) return;
  commitEdit([typed = *name](const Layout& deck) { return addPage(deck, typed); }, clearSelection());
  // Saved or refused as a duplicate: the page of that name is shown either way.
  const std::string wanted = trimWhitespaceAndNewlines(*name);
  for (std::size_t i = 0; i < layout_.pages.size(); ++i)
    if (layout_.pages[i].name == wanted) {
      pageIndex_ = i;
      refresh();
      return;
    }
}

void DeckWindowController::renamePageTapped() {
  const Page* page = currentPage();
  if (!page) return;
  const std::string current = page->name;
  const auto name = promptForText(this, "Rename page", "Name", current);
  if (!name) return;
  commitEdit([current, typed = *name](const Layout& deck) { return renamePage(deck, current, typed); });
}

void DeckWindowController::deletePageTapped() {
  const Page* page = currentPage();
  if (!page) return;
  const std::string name = page->name;
  const std::string message = "Delete \u201C" + name + "\u201D?";
  if (!confirm(this, message, deleteQuestionInfo(*page, folderKeyTitles(layout_, name)), "Delete", "Cancel")) return;
  // The page index is left to the reload's clamp: the page that moved into its place, or
  // the new last page.
  commitEdit([name](const Layout& deck) { return deletePage(deck, name); }, clearSelection());
}

void DeckWindowController::movePage(int by) {
  const std::int64_t from = static_cast<std::int64_t>(pageIndex_);
  const std::int64_t to = from + by;
  if (to < 0 || to >= static_cast<std::int64_t>(layout_.pages.size())) return;
  // The moved page stays on screen at its new place; a move that was not saved leaves
  // the window on the page it showed.
  if (commitEdit([from, to](const Layout& deck) { return movePageInLayout(deck, from, to); }) == Committed::yes) {
    pageIndex_ = static_cast<std::size_t>(to);
    refresh();
  }
}

void DeckWindowController::movePageEarlier() { movePage(-1); }

void DeckWindowController::movePageLater() { movePage(1); }

}  // namespace kestrune::editor
