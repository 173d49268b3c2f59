/*
 * Keeps two capped stacks of decks; replay() sets the mode by which record() sorts the save made
 * inside `restore`.
 */
#include "editor/window/DeckHistory.h"

namespace kestrune::editor {

void DeckHistory::push(std::vector<Layout>& to, Layout deck) {
  to.push_back(std::move(deck));
  if (to.size() > kLimit) to.erase(to.begin());
}

void DeckHistory::record(Layout before) {
  switch (mode_) {
    case Mode::normal:
      push(undo_, std::move(before));
      redo_.clear();
      break;
    case Mode::undoing:
      push(redo_, std::move(before));
      break;
    case Mode::redoing:
      push(undo_, std::move(before));
      break;
  }
}

bool DeckHistory::replay(std::vector<Layout>& from, Mode mode, const std::function<void(const Layout&)>& restore) {
  // A replay started from within `restore` is refused, since it would overwrite the mode in use.
  if (from.empty() || mode_ != Mode::normal) return false;
  Layout deck = std::move(from.back());
  from.pop_back();
  mode_ = mode;
  try {
    restore(deck);
  } catch (...) {
    // Left set, the mode would misfile later saves and block every further undo and redo.
    mode_ = Mode::normal;
    throw;
  }
  mode_ = Mode::normal;
  return true;
}

bool DeckHistory::undo(const std::function<void(const Layout&)>& restore) {
  return replay(undo_, Mode::undoing, restore);
}

bool DeckHistory::redo(const std::function<void(const Layout&)>& restore) {
  return replay(redo_, Mode::redoing, restore);
}

}  // namespace kestrune::editor
