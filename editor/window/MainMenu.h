#pragma once
// The editor window's menu bar: Kestrune › Quit Kestrune; Edit › Undo, Redo, Cut, Copy,
// Paste, Select All; Window › Close, with the Linux keys (Ctrl+Q, Ctrl+Z, Shift+Ctrl+Z,
// Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A, Ctrl+W). The edit commands go to the text field or
// list that has the focus; Undo and Redo go to the deck's history when the focused field
// has nothing of its own to undo or redo.
#include <functional>

class QMainWindow;

namespace kestrune::editor {

struct MainMenuTargets {
  std::function<void()> undoDeck;
  std::function<void()> redoDeck;
  std::function<void()> quit;
};

// Builds the menu bar the first time; later calls change nothing.
void installMainMenu(QMainWindow& window, const MainMenuTargets& targets);

}  // namespace kestrune::editor
