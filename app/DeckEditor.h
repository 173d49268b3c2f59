#pragma once
// "Edit Deck…": the editor window is made the first time and kept for the process; every
// later opening reloads it from the loaded deck and brings it to the front. The window
// follows the deck's reloads by itself, also while it is closed.
#include <functional>
#include <memory>

#include "editor/window/DeckWindowController.h"

namespace kestrune::app {

class DeckEditor {
 public:
  using Make = std::function<std::unique_ptr<editor::DeckWindowController>()>;
  explicit DeckEditor(Make make) : make_(std::move(make)) {}

  // Builds the window on first use, then reloads and shows it.
  editor::DeckWindowController& open();
  // The window once it was opened.
  editor::DeckWindowController* window() const { return window_.get(); }

 private:
  Make make_;
  std::unique_ptr<editor::DeckWindowController> window_;
};

}  // namespace kestrune::app
