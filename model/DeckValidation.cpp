/*
 * Walks a whole deck and throws DeckError at the first rule it breaks, changing nothing.
 * validateLayout settles favorites and hidden shortcuts, then gathers page names, folder targets
 * and app entries across the deck before it looks at single modules, because a module's check
 * depends on pages that may come later. Those sets go into the module check, while the set of ids
 * seen grows as the walk proceeds. Favorites and modules share the menu and key-action checks, and
 * the caller passes in the label that names the item in the message.
 */
#include "model/DeckValidation.h"

#include <map>
#include <set>

#include "model/ActionCheck.h"
#include "model/TextCompare.h"
#include "model/TextRules.h"
#include "model/Trim.h"
#include "model/Vocabulary.h"

namespace kestrune {
namespace {

std::string curlyQuoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

std::string favoriteLabel(const Module& m) { return "favorite " + curlyQuoted(m.id); }

// Half-open rectangles, so keys that merely touch do not overlap: a key at x 0 with width 2 covers
// columns 0 and 1, and against one at x 2 the test 2 < 2 fails. Both modules must have passed the
// grid check, which keeps these sums small.
bool intersects(const Module& a, const Module& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Names and ids are compared by canonical equivalence: the sets below hold textKey forms.
void validateModule(const Module& m, const Page& page, bool onFolderPage, const std::set<std::string>& pageNames,
                    const std::set<std::string>& seenIds) {
  const std::string label = moduleLabel(m, page);
  // seenIds spans the pages already walked, so an id is unique in the deck, not just on its page.
  if (seenIds.count(textKey(m.id))) throw DeckError("id " + label + " is used twice");
  std::optional<ModuleSize> size = moduleSize(m.type);
  if (!size) throw DeckError(label + " has unknown type " + curlyQuoted(m.type));
  // Must come before the grid test, which subtracts w and h: with w 3 the largest x allowed is 8 -
  // 3 = 5. Comparing x with that difference, instead of adding to x, keeps a huge x from
  // overflowing.
  if (!size->fits(m.w, m.h))
    throw DeckError(label + " is " + std::to_string(m.w) + "\u00D7" + std::to_string(m.h) + "; " + m.type + " allows " +
                    std::to_string(size->minW) + "\u00D7" + std::to_string(size->minH) + " to " +
                    std::to_string(size->maxW) + "\u00D7" + std::to_string(size->maxH));
  // Sizes are small by now, so these sums cannot overflow.
  if (m.x < 0 || m.y < 0 || m.x > kGridColumns - m.w || m.y > kGridRows - m.h)
    throw DeckError(label + " is outside the 8\u00D76 grid");
  if (m.type == "key" && !m.action) throw DeckError(label + " has no action");
  if (m.every && (m.type != "water" || !isWaterInterval(*m.every)))
    throw DeckError(label + " has a reminder interval it can't use");
  if (m.length && (m.type != "timer" || *m.length < timerLengthMin || *m.length > timerLengthMax))
    throw DeckError(label + " has a focus length it can't use");
  if (m.zone && (m.type != "clock" || !validZone(m.zone))) throw DeckError(label + " has a time zone it can't use");
  if (m.seconds && m.type != "clock") throw DeckError(label + " can't show seconds");
  if (m.start && (m.type != "timer" || !timerStarts().count(*m.start)))
    throw DeckError(label + " has a Start choice it can't use");
  if (m.type == "display" && (!m.display || m.display->empty()))
    throw DeckError("display key " + label + " names no display");
  validateMenuKey(m.action, label);
  validateKeyAction(m.action, label);
  if (m.agent && !isAgentChoice(*m.agent)) throw DeckError(label + " has unknown agent " + curlyQuoted(*m.agent));
  // The target must be another, existing page. Since a page that a folder points to may hold no
  // folder itself, chains and loops of folders are ruled out too.
  if (m.type == "folder") {
    if (!m.page || textEqual(*m.page, page.name) || !pageNames.count(textKey(*m.page)))
      throw DeckError("folder " + label + " points to a missing page");
    if (onFolderPage) throw DeckError("folder " + label + " is inside a folder; one level only");
  }
}

}  // namespace

std::string moduleLabel(const Module& module, const Page& page) {
  return curlyQuoted(module.id) + " on page " + curlyQuoted(page.name);
}

void validateMenuKey(const std::optional<Action>& action, const std::string& label) {
  if (!action || action->type != "menu") return;
  bool ok = !trimWhitespace(action->value).empty() && action->path && !action->path->empty();
  if (ok)
    for (const auto& title : *action->path) ok = ok && !title.empty();
  if (!ok) throw DeckError("menu key " + label + " needs an app and a menu path");
}

void validateKeyAction(const std::optional<Action>& action, const std::string& label) {
  if (!action) return;
  if (action->type == "macro") {
    // The macro check is given no label, so its error is caught and thrown again with the key
    // named in front. The return below then skips the steps and wait test, as those settings
    // belong to macros.
    try {
      validateMacro(*action);
    } catch (const DeckError& e) {
      throw DeckError("macro " + label + ": " + e.what());
    }
    return;
  }
  if (action->steps || action->wait) throw DeckError(label + " has macro settings on a key that isn't a macro");
  if (action->type == "sound" || action->type == "volume")
    throw DeckError(label + ": that action only works as a macro step");
}

void validateFavorites(const std::optional<std::vector<Module>>& favorites) {
  if (!favorites) return;
  if (favorites->size() > kMaxFavorites) throw DeckError("at most " + std::to_string(kMaxFavorites) + " favorites");
  // Favorites have their own id set, so a favorite may carry the id of a module on a page. Their
  // size and position are not looked at.
  std::set<std::string> seen;
  for (const Module& f : *favorites) {
    const std::string label = favoriteLabel(f);
    if (f.type != "key" || !f.action) throw DeckError(label + " must be a key with an action");
    if (!seen.insert(textKey(f.id)).second) throw DeckError(label + " is listed twice");
    validateMenuKey(f.action, label);
    validateKeyAction(f.action, label);
  }
}

void validateHiddenShortcuts(const std::optional<HiddenShortcuts>& hidden) {
  if (!hidden) return;
  if (hidden->size() > kMaxHiddenShortcutApps)
    throw DeckError("shortcuts are hidden for at most " + std::to_string(kMaxHiddenShortcutApps) + " apps");
  for (const auto& [name, paths] : *hidden) {
    if (trimWhitespace(name).empty()) throw DeckError("a hidden-shortcuts entry has no app name");
    if (paths.size() > kMaxHiddenShortcutsPerApp) throw DeckError("too many hidden shortcuts for " + name);
    for (const auto& path : paths) {
      bool bad = path.empty();
      for (const auto& title : path) bad = bad || title.empty();
      if (bad) throw DeckError("a hidden shortcut for " + name + " has an empty menu path");
    }
  }
}

void validateLayout(const Layout& layout) {
  validateFavorites(layout.favorites);
  validateHiddenShortcuts(layout.hiddenShortcuts);
  if (layout.pages.empty()) throw DeckError("no pages");
  std::set<std::string> pageNames;
  for (const Page& p : layout.pages)
    if (!pageNames.insert(textKey(p.name)).second) throw DeckError("two pages share a name");

  // Collected over all pages first: a page early in the list may be the target of a folder further
  // on, and the checks of its modules need to know that.
  std::set<std::string> folderTargets;
  for (const Page& p : layout.pages)
    for (const Module& m : p.modules)
      if (m.type == "folder" && m.page) folderTargets.insert(textKey(*m.page));

  std::map<std::string, size_t> appPage;  // app entry → index of the first page listing it
  for (size_t i = 0; i < layout.pages.size(); ++i) {
    const Page& p = layout.pages[i];
    if (!p.apps) continue;
    for (const std::string& app : *p.apps) {
      if (trimWhitespace(app).empty()) throw DeckError("page " + curlyQuoted(p.name) + " lists an empty app name");
      // emplace keeps the first index when the app is already known. The same app twice on one
      // page passes, as the stored index equals i; on a second page it throws and names both
      // pages.
      auto [it, inserted] = appPage.emplace(textKey(app), i);
      if (!inserted && it->second != i)
        throw DeckError(curlyQuoted(app) + " is listed on pages " + curlyQuoted(layout.pages[it->second].name) +
                        " and " + curlyQuoted(p.name));
    }
  }

  // Two pages that hold folders to each other give 2 >= 2 and are refused: no page would be left
  // to start from.
  if (folderTargets.size() >= layout.pages.size())
    throw DeckError("every page is a folder; one page must be a top-level page");

  std::set<std::string> seenIds;
  for (const Page& p : layout.pages) {
    const bool onFolderPage = folderTargets.count(textKey(p.name)) > 0;
    for (size_t i = 0; i < p.modules.size(); ++i) {
      const Module& m = p.modules[i];
      validateModule(m, p, onFolderPage, pageNames, seenIds);
      // Comparing with the earlier modules covers each pair once, and those have already passed
      // the grid check that intersects relies on.
      for (size_t j = 0; j < i; ++j)
        if (intersects(m, p.modules[j]))
          throw DeckError(moduleLabel(m, p) + " overlaps " + curlyQuoted(p.modules[j].id));
      // x and y are not negative by now, so a module covers the top-left cell exactly when both
      // are 0.
      if (m.x == 0 && m.y == 0 && onFolderPage)
        throw DeckError(moduleLabel(m, p) + " sits on the Back key; leave the top-left cell free in folder pages");
      // Added after the check, or the module would clash with its own id.
      seenIds.insert(textKey(m.id));
    }
  }
}

void Layout::validate() const { validateLayout(*this); }

Layout validated(Layout layout) {
  layout.validate();
  return layout;
}

}  // namespace kestrune
