#pragma once
// The "Common shortcuts" pull-down of a "Keyboard shortcut" key: well-known shortcuts in
// groups, and "Type it instead…", which asks for the shortcut as text. Both change the
// selected key through the window's commit.
#include <optional>
#include <string>

#include "editor/inspector/InspectorServices.h"
#include "editor/window/EditorContext.h"

class QPushButton;

namespace kestrune::editor {

// The pull-down; its entries act on the key selected when they are chosen.
QPushButton* makeCommonShortcutsMenu(EditorContext& context, TextPrompt prompt);

// The key's shortcut becomes the keys; the title replaces an empty or "Shortcut" title.
void commonChosen(EditorContext& context, const std::string& keys, const std::optional<std::string>& title);

// Asks for the shortcut, starting from the key's action value, and stores it trimmed.
void typeShortcut(EditorContext& context, const TextPrompt& prompt);

}  // namespace kestrune::editor
