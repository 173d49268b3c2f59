/*
 * Makes the window on demand and reloads it before it is shown, the first time included.
 */
#include "app/DeckEditor.h"

namespace kestrune::app {

editor::DeckWindowController& DeckEditor::open() {
  if (!window_) window_ = make_();
  window_->reload();
  window_->showWindow();
  return *window_;
}

}  // namespace kestrune::app
