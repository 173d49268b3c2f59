#pragma once
// Adding a library item to a page: the module of the item's type, and for a key the
// action, title and hint the item gives, in one edit.
#include <optional>
#include <string>

#include "editor/core/LibraryCatalog.h"
#include "editor/core/ModuleEdits.h"

namespace kestrune::editor {

struct LibraryAdded {
  Layout layout;
  std::string id;
  // A shortcut key added without a shortcut: its recorder should start at once.
  bool recordShortcut = false;
};

// The item's module added to the page at the cell (or the first free place), configured
// from the item. Throws DeckError with the add's or the key configuration's refusal.
LibraryAdded addLibraryItem(const Layout& layout, const std::string& pageName, const std::string& type,
                            const LibraryInfo& info, const std::optional<Cell>& cell = std::nullopt);

}  // namespace kestrune::editor
