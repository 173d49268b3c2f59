/*
 * Translates a Qt key in two steps: tables and simple arithmetic turn it into one of the deck's
 * key names, then the name is looked up for its key code. The tries run in a fixed order, because
 * the same Qt key can mean different keys, and the first that matches decides. hotkeyFromQtKey
 * joins the code with the translated modifiers to make the shortcut text. The tables are built on
 * first use and do not change afterwards.
 */
#include "editor/inspector/RecordedKey.h"

#include <map>

namespace kestrune::editor {

namespace {

// A name found in the tables here counts only if the deck's key codes know it too; otherwise the
// key is treated as unsupported.
std::optional<std::uint16_t> codeOfName(std::string_view name) {
  auto it = keyCodes().find(name);
  if (it == keyCodes().end()) return std::nullopt;
  return it->second;
}

// Keys that are no printable character, by the deck's key name.
const std::map<int, std::string>& namedKeys() {
  // Qt reports Shift+Tab as Backtab, so both lead to "tab", and the Shift comes from the
  // modifiers.
  static const std::map<int, std::string> table = {
      {Qt::Key_Return, "return"}, {Qt::Key_Enter, "numenter"},
      {Qt::Key_Tab, "tab"},       {Qt::Key_Backtab, "tab"},
      {Qt::Key_Space, "space"},   {Qt::Key_Backspace, "delete"},
      {Qt::Key_Escape, "escape"}, {Qt::Key_Delete, "forwarddelete"},
      {Qt::Key_Left, "left"},     {Qt::Key_Right, "right"},
      {Qt::Key_Down, "down"},     {Qt::Key_Up, "up"},
      {Qt::Key_Home, "home"},     {Qt::Key_End, "end"},
      {Qt::Key_PageUp, "pageup"}, {Qt::Key_PageDown, "pagedown"},
  };
  return table;
}

// Keypad keys other than the digits and Enter, by the character they give.
const std::map<int, std::string>& keypadKeys() {
  // Asterisk and plus are also in the shifted symbols, where they mean the 8 and = keys. The
  // keypad modifier tells the two apart.
  static const std::map<int, std::string> table = {
      {Qt::Key_Period, "numdecimal"}, {Qt::Key_Comma, "numdecimal"}, {Qt::Key_Asterisk, "nummultiply"},
      {Qt::Key_Plus, "numplus"},      {Qt::Key_Slash, "numdivide"},  {Qt::Key_Minus, "numminus"},
      {Qt::Key_Equal, "numequals"},   {Qt::Key_Enter, "numenter"},
  };
  return table;
}

// The US layout's shifted symbols, back to the key that gives them.
const std::map<int, char>& shiftedSymbols() {
  static const std::map<int, char> table = {
      {Qt::Key_Exclam, '1'},     {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'},    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},  {Qt::Key_Asterisk, '8'},
      {Qt::Key_ParenLeft, '9'},  {Qt::Key_ParenRight, '0'},  {Qt::Key_Underscore, '-'}, {Qt::Key_Plus, '='},
      {Qt::Key_BraceLeft, '['},  {Qt::Key_BraceRight, ']'},  {Qt::Key_Bar, '\\'},       {Qt::Key_Colon, ';'},
      {Qt::Key_QuoteDbl, '\''},  {Qt::Key_Less, ','},        {Qt::Key_Greater, '.'},    {Qt::Key_Question, '/'},
      {Qt::Key_AsciiTilde, '`'},
  };
  return table;
}

}  // namespace

// The keypad goes first: 5 with the keypad modifier gives "num5", without it "5". A key that
// neither keypad test knows falls through, so an arrow carrying that modifier still gives its
// arrow name.
std::optional<std::uint16_t> keyCodeForQtKey(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return codeOfName("num" + std::to_string(key - Qt::Key_0));
    if (auto it = keypadKeys().find(key); it != keypadKeys().end()) return codeOfName(it->second);
  }
  if (auto it = namedKeys().find(key); it != namedKeys().end()) return codeOfName(it->second);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return codeOfName("f" + std::to_string(key - Qt::Key_F1 + 1));
  // Qt's letter keys are the capitals whether or not Shift is held, while the deck's names are
  // small letters: Key_C is 2 past Key_A and gives "c".
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return codeOfName(std::string(1, static_cast<char>(key - Qt::Key_A + 'a')));
  // Has to precede the ASCII test, which these symbols would also pass: "$" would then be looked
  // up as a name of its own instead of as "4".
  if (auto it = shiftedSymbols().find(key); it != shiftedSymbols().end()) return codeOfName(std::string(1, it->second));
  // Digits and the unshifted punctuation are their own ASCII characters.
  if (key > 0x20 && key < 0x7f) return codeOfName(std::string(1, static_cast<char>(key)));
  return std::nullopt;
}

// Shift is kept even when the key was a shifted symbol, since the symbol has gone back to its bare
// key: "$" with Shift becomes the 4 key plus the shift flag.
EventFlags flagsForQtModifiers(Qt::KeyboardModifiers modifiers) {
  EventFlags flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= flagShift;
  if (modifiers & Qt::ControlModifier) flags |= flagControl;
  if (modifiers & Qt::AltModifier) flags |= flagOption;
  if (modifiers & Qt::MetaModifier) flags |= flagCommand;
  return flags;
}

EventFlags flagOfModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
      return flagShift;
    case Qt::Key_Control:
      return flagControl;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return flagOption;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return flagCommand;
    default:
      return 0;
  }
}

// A modifier pressed alone has no key code, so it ends here without a shortcut.
std::optional<std::string> hotkeyFromQtKey(int key, Qt::KeyboardModifiers modifiers) {
  auto code = keyCodeForQtKey(key, modifiers);
  if (!code) return std::nullopt;
  return hotkeyFromKeyCode(*code, flagsForQtModifiers(modifiers));
}

}  // namespace kestrune::editor
