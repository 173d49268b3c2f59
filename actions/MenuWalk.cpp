/*
 * Walks a tree of menu elements, either to flatten it into commands or to follow one path of
 * titles and press its end. In this tree a menu bar item or submenu item holds its menu as its
 * first child, and the entries are that menu's children, so each step down passes through two
 * levels. Both walks read titles through nonEmptyTitle, which keeps a path taken from the list
 * usable for a later press.
 */
#include "actions/MenuWalk.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "model/DesktopText.h"

namespace kestrune::actions {
namespace {

std::string upperCased(const std::string& text) {
  std::string out;
  // The root locale keeps the result independent of the user's language: "i" becomes "I" even
  // under Turkish rules.
  icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// The title as shown and as pressed: another application chooses it, so it is cut
// where it is read, and a press compares with the same cut title.
std::optional<std::string> nonEmptyTitle(const MenuElement& element) {
  auto title = element.title();
  if (!title || title->empty()) return std::nullopt;
  return cutDesktopText(*title);
}

}  // namespace

std::optional<std::string> menuShortcutText(const std::optional<std::string>& character,
                                            std::optional<std::int64_t> modifiers) {
  if (!character || character->empty()) return std::nullopt;
  // Missing modifiers count as 0, which means Command alone. For "s", 0 gives "⌘S", 3 gives "⌥⇧⌘S"
  // and 12 gives "⌃S", since bit 8 takes the Command glyph away.
  const std::int64_t bits = modifiers.value_or(0);
  std::string text;
  if (bits & 4) text += "⌃";
  if (bits & 2) text += "⌥";
  if (bits & 1) text += "⇧";
  if (!(bits & 8)) text += "⌘";
  return text + upperCased(*character);
}

void collectMenuEntries(const MenuElement& menu, const std::vector<std::string>& path, int depth,
                        std::vector<MenuEntry>& entries, bool& truncated) {
  for (const auto& item : menu.children()) {
    // Checked before each child, so a full list is marked truncated only if a child was still
    // left. After a nested call fills the list, the same check stops the outer loops at their next
    // child.
    if (entries.size() >= menuEntryLimit) {
      truncated = true;
      return;
    }
    if (!item) continue;
    auto title = nonEmptyTitle(*item);
    // Elements without a title are left out, as they couldn't be named in a path.
    if (!title) continue;
    auto itemPath = path;
    itemPath.push_back(*title);
    auto children = item->children();
    // An item counts as a submenu only if its first child has children; with an empty menu it is
    // listed as a command.
    if (!children.empty() && children.front() && !children.front()->children().empty()) {
      // At depth 1 a path has 2 titles, at depth 3 it has 4. A submenu found at depth 3 is dropped
      // whole, without setting `truncated`.
      if (depth >= menuDepthLimit) continue;
      collectMenuEntries(*children.front(), itemPath, depth + 1, entries, truncated);
      continue;
    }
    entries.push_back(
        MenuEntry{std::move(itemPath), menuShortcutText(item->commandCharacter(), item->commandModifiers())});
  }
}

MenuRead readMenus(const MenuElementPtr& menuBar) {
  MenuRead read;
  if (!menuBar) return read;
  auto menus = menuBar->children();
  for (const auto& menu : menus) {
    if (!menu) continue;
    auto title = nonEmptyTitle(*menu);
    if (!title || *title == "Help") continue;
    auto children = menu->children();
    if (children.empty() || !children.front()) continue;
    collectMenuEntries(*children.front(), {*title}, 1, read.entries, read.truncated);
    if (read.truncated) return read;
  }
  return read;
}

bool pressMenuItem(const MenuElementPtr& menuBar, const std::vector<std::string>& path) {
  if (!menuBar || path.empty()) return false;
  auto level = menuBar->children();
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (level.empty()) return false;
    MenuElementPtr found;
    for (const auto& element : level) {
      // The first element with the title wins when several share it. An untitled element gives
      // nothing, which never equals a path title.
      if (element && nonEmptyTitle(*element) == path[i]) {
        found = element;
        break;
      }
    }
    if (!found) return false;
    // The last title is pressed whatever it is; the ones before it must each lead to a menu.
    if (i + 1 == path.size()) return found->press();
    auto children = found->children();
    if (children.empty() || !children.front()) return false;
    level = children.front()->children();
  }
  return false;
}

}  // namespace kestrune::actions
