#pragma once
// From a Qt key event back to the deck's shortcut text. The deck names keys by their
// place on a US keyboard; Qt names the character a key gave, so a shifted symbol of the
// US layout ("$" for Shift+4) goes back to its key, and a keypad key (Qt's keypad
// modifier) to its "num" name. Super records as "cmd", Control as "ctrl", Alt as "alt".
#include <Qt>
#include <cstdint>
#include <optional>
#include <string>

#include "model/Hotkey.h"

namespace kestrune::editor {

// The deck's key code for a Qt key; nothing for a key the deck has no name for
// (modifier keys alone included).
std::optional<std::uint16_t> keyCodeForQtKey(int key, Qt::KeyboardModifiers modifiers);

// The four shortcut modifiers of Qt's modifier state as the deck's flags; every other
// state (keypad, group switch) is dropped.
EventFlags flagsForQtModifiers(Qt::KeyboardModifiers modifiers);

// The modifier a key is when pressed alone (Shift, Control, Alt, Super), else 0.
EventFlags flagOfModifierKey(int key);

// Canonical shortcut text for the key and modifiers ("cmd+shift+4"); nothing for an
// unsupported key.
std::optional<std::string> hotkeyFromQtKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace kestrune::editor
