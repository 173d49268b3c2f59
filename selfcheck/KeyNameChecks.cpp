// The shortcut grammar from the side of the key tables and the recorder: the key-name
// tables agree with each other and the parser, recorded keys are written in canonical
// order (from key codes and from the toolkit's key events, every key of the table
// reachable), the display forms, and every common shortcut the editor offers.
#include <optional>
#include <set>
#include <string>

#include "editor/core/EditorTables.h"
#include "editor/inspector/RecordedKey.h"
#include "model/ActionCheck.h"
#include "model/Hotkey.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

KESTRUNE_SELFCHECK_GROUP(144, keyNameChecks) {
  // 1–2. The name and code tables are each other's inverse and agree with the parser.
  check(keyNames().size() == keyCodes().size());
  for (const auto& [name, code] : keyCodes()) {
    auto parsed = parseHotkey(name);
    check(parsed && parsed->keyCode == code);
    check(keyNames().count(code) == 1 && keyNames().at(code) == name);
    expectEqual(hotkeyFromKeyCode(code, 0), std::optional<std::string>(name));
  }

  // 3. Recorded keys.
  using Text = std::optional<std::string>;
  expectEqual(hotkeyFromKeyCode(21, flagCommand | flagShift), Text("cmd+shift+4"));
  expectEqual(hotkeyFromKeyCode(12, flagControl | flagCommand), Text("ctrl+cmd+q"));
  expectEqual(hotkeyFromKeyCode(53, flagCommand | flagOption), Text("alt+cmd+escape"));
  expectEqual(hotkeyFromKeyCode(126, flagControl | flagFunction), Text("ctrl+up"));
  check(!hotkeyFromKeyCode(57, 0));
  check(!hotkeyFromKeyCode(55, flagCommand));
  check(!hotkeyFromKeyCode(63, 0));

  using editor::hotkeyFromQtKey;
  const Qt::KeyboardModifiers none = Qt::NoModifier;

  // Keys as the toolkit reports them: Super is "cmd"; the modifiers come out in canonical order.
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

  // 4–5. The display forms.
  using Parts = std::optional<std::vector<std::string>>;
  expectEqual(hotkeyDisplayParts("cmd+shift+4"), Parts(std::vector<std::string>{"⇧", "⌘", "4"}));
  expectEqual(hotkeyDisplayParts("f5"), Parts(std::vector<std::string>{"F5"}));
  check(!hotkeyDisplayParts("cmd+bogus"));
  expectEqual(hotkeyDisplayText("pageup"), Text("⇞"));
  expectEqual(hotkeyDisplayText("cmd+forwarddelete"), Text("⌘⌦"));
  expectEqual(hotkeyDisplayText("num1"), Text("Num 1"));

  // 6–7. The common shortcuts: few, unique, valid and written canonically.
  std::vector<editor::CommonShortcut> pairs;
  for (const auto& group : editor::commonShortcuts())
    pairs.insert(pairs.end(), group.shortcuts.begin(), group.shortcuts.end());
  check(pairs.size() < 16);
  std::set<std::string> titles, keys;
  for (const auto& p : pairs) {
    titles.insert(p.title);
    keys.insert(p.keys);
  }
  check(titles.size() == pairs.size() && keys.size() == pairs.size());
  const EventFlags modifiers = flagShift | flagControl | flagOption | flagCommand;
  for (const auto& p : pairs) {
    validateAction(Action{"hotkey", p.keys, std::nullopt, std::nullopt, std::nullopt});
    check(hotkeyDisplayText(p.keys).has_value());
    auto parsed = parseHotkey(p.keys);
    check(parsed.has_value());
    expectEqual(hotkeyFromKeyCode(parsed->keyCode, parsed->flags & modifiers), Text(p.keys));
  }
}

}  // namespace kestrune::selfcheck
