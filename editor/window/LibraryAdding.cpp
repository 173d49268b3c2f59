// Adding a library item to the page on screen, from the palette or dropped on the
// canvas: the new module is saved through the commit and selected; a shortcut key
// without a shortcut starts recording, a macro key opens its steps.
#include <QPointer>
#include <QTimer>

#include "editor/core/LibraryAdd.h"
#include "editor/window/DeckWindowController.h"

namespace kestrune::editor {

void DeckWindowController::addFromLibrary(const LibraryInfo& info, const std::optional<Cell>& cell) {
  const Page* page = currentPage();
  const auto type = info.find("type");
  if (!page || info.empty() || type == info.end()) return;
  const std::string pageName = page->name;
  const std::string moduleType = type->second;

  // The id the last run of the edit made ("Keep My Edit" runs it again, with a new id).
  auto newId = std::make_shared<std::optional<std::string>>();
  auto edit = [this, pageName, moduleType, info, cell, newId](const Layout& deck) {
    LibraryAdded added = addLibraryItem(deck, pageName, moduleType, info, cell);
    *newId = added.id;
    recordId_ = added.recordShortcut ? std::optional<std::string>(added.id) : std::nullopt;
    return added.layout;
  };
  const auto kind = info.find("action");
  const bool macro = moduleType == "key" && kind != info.end() && kind->second == "macro";
  // The library add selects what it added; "Keep My Edit" does not (the rule runs only
  // after an unforced save).
  const Committed saved = commitEdit(edit, [newId] { return *newId; });
  // Used by the inspector of the new key, or not at all.
  recordId_.reset();
  // Only for the new key saved and selected: the steps sheet edits the selected key.
  if (macro && saved == Committed::yes && *newId && selectedId_ == *newId && hooks.editSteps) {
    // After the current event, once the window shows the new key.
    QPointer<DeckWindowController> self(this);
    const std::string id = **newId;
    QTimer::singleShot(0, this, [self, id] {
      if (self && self->hooks.editSteps) self->hooks.editSteps(id);
    });
  }
}

}  // namespace kestrune::editor
