#pragma once
// Faces: the deck as the iPad sees it. The deck records of deck.json never travel; the
// iPad receives flat faces with the texts derived from each key's action filled in,
// and sends its edited pages back as faces. A face the computer makes always carries
// `app` and never `menu`; `menu` and `PageFace::was` come only from the iPad.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/JsonCoding.h"

namespace kestrune {

struct Action;
struct Module;
struct Page;
struct Layout;

// One module as the iPad sees it; also the rectangle record of grid placement.
struct ModuleFace {
  std::string id;
  std::string type;
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t w = 1;
  std::int64_t h = 1;
  std::optional<std::string> title;
  std::optional<std::string> hint;
  std::optional<std::string> state;
  std::optional<std::string> page;
  std::optional<bool> app;
  std::optional<std::string> icon;
  std::optional<std::string> agent;
  std::optional<std::vector<std::string>> menu;  // only ever sent by the iPad
  std::optional<std::string> display;
  std::optional<std::int64_t> every;
  std::optional<std::int64_t> length;
  std::optional<std::string> zone;
  std::optional<bool> seconds;
  std::optional<std::string> start;

  static ModuleFace fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const ModuleFace& a, const ModuleFace& b);
};

// One page as the iPad sees it.
struct PageFace {
  std::string name;
  std::vector<ModuleFace> modules;
  std::optional<std::vector<std::string>> apps;
  std::optional<std::string> was;  // only ever sent by the iPad: the name before a rename

  static PageFace fromJson(const Json& j);
  Json toJson() const;
  friend bool operator==(const PageFace& a, const PageFace& b);
};

// The default hint of a key: the shortcut's glyph text for a hotkey ("⇧⌘4"), the step
// count for a macro ("1 step", "3 steps"), otherwise none.
std::optional<std::string> actionHint(const Action& action);

// The default icon name of a key, from its action.
std::string actionIcon(const Action& action);

// A module as the iPad sees it. Never fails.
ModuleFace face(const Module& module);

// Every page as a face, in stored order.
std::vector<PageFace> pageFaces(const std::vector<Page>& pages);

// The preview of a deck: the rectangles of its first top-level page (one that no
// folder opens) as "x,y,w,h,k" entries ("k" a key, "w" anything else) joined by ";".
std::string layoutCode(const std::vector<Page>& pages);

// The deck's wire form, as the "deck" message carries it.
struct DeckWireForm {
  std::vector<PageFace> pages;
  std::vector<ModuleFace> favorites;         // the deck's own, or the defaults
  std::vector<ModuleFace> favoriteDefaults;  // always the defaults
};
DeckWireForm deckWireForm(const Layout& layout);

}  // namespace kestrune
