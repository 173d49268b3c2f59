#pragma once
// The editor window's undo and redo: whole decks, not commands. Every successful save of
// the window records the deck as it was before that save; undoing saves that deck again,
// and the save made while undoing becomes the redo step (and the other way round), so
// the two lists need no knowledge of what an edit did.
#include <cstddef>
#include <functional>
#include <vector>

#include "model/Deck.h"

namespace kestrune::editor {

class DeckHistory {
 public:
  // Steps kept on each side; the oldest goes first.
  static constexpr std::size_t kLimit = 100;

  // A save succeeded; `before` is the deck it replaced. A fresh edit forgets the redo
  // steps; a save made while undoing is the redo step, one made while redoing the undo
  // step.
  void record(Layout before);

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  bool undoing() const { return mode_ == Mode::undoing; }
  bool redoing() const { return mode_ == Mode::redoing; }

  // Takes the newest step off its list and hands its deck to `restore`, which saves it.
  // The step is used up whatever `restore` does. False when there is no step.
  bool undo(const std::function<void(const Layout&)>& restore);
  bool redo(const std::function<void(const Layout&)>& restore);

 private:
  enum class Mode { normal, undoing, redoing };
  bool replay(std::vector<Layout>& from, Mode mode, const std::function<void(const Layout&)>& restore);
  static void push(std::vector<Layout>& to, Layout deck);

  std::vector<Layout> undo_;
  std::vector<Layout> redo_;
  Mode mode_ = Mode::normal;
};

}  // namespace kestrune::editor
