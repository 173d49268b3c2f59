// The recorder's side of the shortcut grammar on this desktop: key events as the toolkit
// reports them come back as the deck's canonical shortcut text, shifted symbols and
// keypad keys included, and every key of the key table can be recorded.
#include <optional>
#include <string>

#include "editor/inspector/RecordedKey.h"
#include "model/Hotkey.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(144, recordedKeyChecks) {
  using editor::hotkeyFromQtKey;
  using Text = std::optional<std::string>;
  const Qt::KeyboardModifiers none = Qt::NoModifier;

  // Recorded keys: Super is "cmd"; the modifiers come out in canonical order.
  expectEqual(hotkeyFromQtKey(Qt::Key_4, Qt::MetaModifier | Qt::ShiftModifier), Text("cmd+shift+4"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Dollar, Qt::MetaModifier | Qt::ShiftModifier), Text("cmd+shift+4"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Q, Qt::ControlModifier | Qt::MetaModifier), Text("ctrl+cmd+q"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Escape, Qt::MetaModifier | Qt::AltModifier), Text("alt+cmd+escape"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Up, Qt::ControlModifier | Qt::KeypadModifier), Text("ctrl+up"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Backtab, Qt::ShiftModifier), Text("shift+tab"));
  expectEqual(hotkeyFromQtKey(Qt::Key_5, Qt::KeypadModifier), Text("num5"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Plus, Qt::KeypadModifier), Text("numplus"));
  expectEqual(hotkeyFromQtKey(Qt::Key_Plus, Qt::ShiftModifier), Text("shift+="));
  expectEqual(hotkeyFromQtKey(Qt::Key_F19, none), Text("f19"));

  // Modifier keys alone and keys outside the table give no shortcut.
  check(!hotkeyFromQtKey(Qt::Key_CapsLock, none));
  check(!hotkeyFromQtKey(Qt::Key_Meta, Qt::MetaModifier));
  check(!hotkeyFromQtKey(Qt::Key_Shift, Qt::ShiftModifier));
  check(!hotkeyFromQtKey(Qt::Key_F20, none));
  check(!hotkeyFromQtKey(Qt::Key_Print, none));

  // Every key of the table is reachable: printable keys by their character, the keypad
  // through the keypad modifier, the others by name.
  const int named[] = {Qt::Key_Space,  Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab,    Qt::Key_Backspace,
                       Qt::Key_Escape, Qt::Key_Delete, Qt::Key_Left,  Qt::Key_Right,  Qt::Key_Up,
                       Qt::Key_Down,   Qt::Key_Home,   Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};
  for (const auto& [name, code] : keyCodes()) {
    bool found = false;
    for (int key : named) found = found || editor::keyCodeForQtKey(key, none) == code;
    for (int key = 0x21; key < 0x7f && !found; ++key)
      found = editor::keyCodeForQtKey(key, none) == code || editor::keyCodeForQtKey(key, Qt::KeypadModifier) == code;
    for (int key = Qt::Key_F1; key <= Qt::Key_F19 && !found; ++key) found = editor::keyCodeForQtKey(key, none) == code;
    check(found);
  }
}

}  // namespace kestrune::selfcheck
