#pragma once
// The small records that travel inside messages and live snapshots: a menu command of
// another application, a clipboard history entry, a display, a permission row, the
// quote of the day and a user template offered to the iPad.
#include <optional>
#include <string>
#include <vector>

#include "model/JsonCoding.h"

namespace kestrune {

// One menu item of another application.
struct MenuEntry {
  std::vector<std::string> path;   // menu bar title, submenu titles, then the item's title
  std::optional<std::string> key;  // shortcut glyphs "⌃⌥⇧⌘" then the key, when it has one

  static MenuEntry fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const MenuEntry& a, const MenuEntry& b);
};

// One entry of the clipboard history as the iPad sees it.
struct ClipItem {
  std::string id;       // "c" followed by a counter
  std::string preview;  // the copied text shortened for display
  double time = 0;      // seconds since 1970

  static ClipItem fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const ClipItem& a, const ClipItem& b);
};

// One display.
struct Screen {
  std::string id;
  std::string name;
  bool on = false;
  bool connected = false;
  bool builtin = false;
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  static Screen fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const Screen& a, const Screen& b);
};

// One permission row as the iPad sees it.
struct PermRow {
  std::string id;     // "accessibility", "calendar", "reminders", "location", "music", "spotify"
  std::string title;  // "Keys", "Calendar", …
  bool ok = false;    // granted

  static PermRow fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const PermRow& a, const PermRow& b);
};

// The quote of the day. It never travels as an object: a "quote" message carries it
// flat in its own quote and author fields.
struct Quote {
  std::string text;
  std::string author;

  static Quote fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const Quote& a, const Quote& b);
};

// One user template offered to the iPad.
struct TemplateFace {
  std::string id;
  std::string title;
  std::string preview;  // layout code of the template's deck

  static TemplateFace fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const TemplateFace& a, const TemplateFace& b);
};

}  // namespace kestrune
