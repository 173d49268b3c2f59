#pragma once
// The deck records: what deck.json holds, what the server keeps as the loaded deck and
// what the editor copies and edits. Plain values; copying a Layout copies the whole deck.
//
// JSON coding follows model/JsonCoding.h: every key is the field's name, an absent
// optional is left out (a null reads as absent), unknown keys are ignored, and any
// missing or mistyped required field fails the whole record.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/JsonCoding.h"

namespace kestrune {

// What a key or a macro step does.
struct Action {
  std::string type;                              // "app", "url", "hotkey", "media", "shortcut", "system", "sound",
                                                 // "volume", "macro" or "menu"
  std::string value;                             // the argument: app name, address, shortcut text, …
  std::optional<std::vector<std::string>> path;  // "menu": titles from the menu bar down
  std::optional<std::vector<Action>> steps;      // "macro": the steps, in order
  std::optional<double> wait;                    // a macro step: seconds to wait after it

  static Action fromJson(const Json& j);
  Json toJson() const;
};

// All five fields equal; an absent optional equals only an absent one (so an absent
// `steps` differs from an empty list), `wait` compared as numbers.
bool operator==(const Action& a, const Action& b);
inline bool operator!=(const Action& a, const Action& b) { return !(a == b); }

// One key, folder or widget on the 8×6 grid. Cells are whole numbers.
struct Module {
  std::string id;
  std::string type;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 1;
  std::int64_t h = 1;
  std::optional<std::string> title;
  std::optional<std::string> hint;
  std::optional<std::string> state;  // live on/off state that lights the key ("mic", …)
  std::optional<std::string> page;   // folder: the page it opens
  std::optional<std::string> icon;
  std::optional<std::string> agent;    // "ai": "claude" or "codex"; absent means "claude"
  std::optional<Action> action;        // key: what a press does
  std::optional<std::string> display;  // "display": the display's id
  std::optional<std::int64_t> every;   // "water": minutes; absent means 60
  std::optional<std::int64_t> length;  // "timer": minutes; absent means 25
  std::optional<std::string> zone;     // "clock": a second time zone
  std::optional<bool> seconds;         // "clock": show seconds
  std::optional<std::string> start;    // "timer": "focus" or "deck"

  static Module fromJson(const Json& j);
  Json toJson() const;
};

// A module of the type at the cell and size, with nothing else set.
Module placedModule(std::string id, std::string type, std::int64_t x, std::int64_t y, std::int64_t w = 1,
                    std::int64_t h = 1);

struct Page {
  std::string name;
  std::vector<Module> modules;
  std::optional<std::vector<std::string>> apps;  // apps whose activation shows this page

  static Page fromJson(const Json& j);
  Json toJson() const;
};

// Application name → menu paths the shortcuts widget must not show for it.
using HiddenShortcuts = std::map<std::string, std::vector<std::vector<std::string>>>;

// The whole deck: the top-level object of deck.json.
struct Layout {
  std::vector<Page> pages;
  std::optional<std::vector<Module>> favorites;  // absent: the default favorites
  std::optional<HiddenShortcuts> hiddenShortcuts;

  static Layout fromJson(const Json& j);
  Json toJson() const;

  // Throws DeckError with the message of the first broken deck rule
  // (model/DeckValidation.cpp).
  void validate() const;
};

// The layout itself once it passes validate() (which throws otherwise): what an edit
// gives back.
Layout validated(Layout layout);

// One button of the old file format, a JSON list of buttons.
struct DeckButton {
  std::string id;
  std::string title;
  std::optional<std::string> color;  // read and dropped
  Action action;

  static DeckButton fromJson(const Json& j);
  Json toJson() const;
};

}  // namespace kestrune
