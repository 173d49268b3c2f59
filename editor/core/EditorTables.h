#pragma once
// The editor's fixed tables: the key kinds the library offers, the widget glyphs, the
// common shortcuts, the action kinds of the action editor with the action and title a
// new key of each kind gets, and the display names of module types. Each table is built
// once on first use and only read afterwards.
#include <string>
#include <string_view>
#include <vector>

#include "model/Deck.h"

namespace kestrune::editor {

// A key kind the library palette offers: action type, title, glyph.
struct ActionKind {
  std::string type;
  std::string title;
  std::string glyph;
  bool operator==(const ActionKind&) const = default;
};
const std::vector<ActionKind>& actionKinds();

struct WidgetGlyph {
  std::string type;
  std::string glyph;
  bool operator==(const WidgetGlyph&) const = default;
};
// The 16 widget types of the library in their order, with their glyphs.
const std::vector<WidgetGlyph>& widgetGlyphs();

struct CommonShortcut {
  std::string title;
  std::string keys;  // shortcut text: "cmd+shift+4"
  bool operator==(const CommonShortcut&) const = default;
};
struct CommonShortcutGroup {
  std::string title;
  std::vector<CommonShortcut> shortcuts;
};
// "Mac", "Screenshots", "In apps".
const std::vector<CommonShortcutGroup>& commonShortcuts();

// The glyph that stands for a module in the inspector header.
std::string moduleGlyph(const Module& module);

// The display name of a module type ("stats" → "Mac stats"); an unknown type unchanged.
std::string moduleTypeName(std::string_view type);

// The rows of the action editor's kind pop-up: action type and its title there.
struct ActionKindChoice {
  std::string type;
  std::string title;
  bool operator==(const ActionKindChoice&) const = default;
};
const std::vector<ActionKindChoice>& actionKindChoices();

// The placeholder web address of a new website key.
inline constexpr const char* defaultWebAddress = "https://example.com";

// The action a key gets for a kind; any other kind, "menu" included, gives the menu
// command File › New Tab of Safari.
Action defaultAction(std::string_view kind);

// The title a new key of a kind gets when its library item names none; "Key" otherwise.
std::string defaultKeyTitle(std::string_view kind);

}  // namespace kestrune::editor
