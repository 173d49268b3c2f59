#pragma once
// What the parts of the editor window (the inspector, the sheets, the page popover) need
// of the window: its working copy of the deck, the one path every edit is saved through,
// the error line, and a parent for dialogs. The window implements it; the parts never
// save the deck themselves. Main thread.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "model/Deck.h"

class QWidget;

namespace kestrune::editor {

// An edit: the working deck in, the new deck out. Throws DeckError with the sentence the
// error line shows; never changes its input.
using DeckEdit = std::function<Layout(const Layout&)>;

// After a successful save the selection takes the rule's result; no rule keeps it.
using SelectionRule = std::function<std::optional<std::string>()>;

class EditorContext {
 public:
  virtual ~EditorContext() = default;

  // The window's working copy of the server's deck, the page shown and the selection.
  virtual const Layout& layout() const = 0;
  virtual std::size_t pageIndex() const = 0;
  virtual const std::optional<std::string>& selectedId() const = 0;

  // Runs the edit on the working copy, saves it with the check against the file on disk
  // (asking the user on a conflict), has the server reload, and registers an undo step.
  // Failures end in the error line or the conflict alert; it never throws.
  virtual void commit(const DeckEdit& edit, const SelectionRule& rule = {}) = 0;

  // Shows a text in the header's error line (a check of the part's own failed).
  virtual void showError(const std::string& text) = 0;

  // The window, as the parent of dialogs and sheets.
  virtual QWidget* dialogParent() = 0;
};

}  // namespace kestrune::editor
