/*
 * Each edit copies the deck, changes the copy and passes it through validated() before returning
 * it, so a throw at any point leaves the caller's deck as it was. Pages are found by name, and
 * folder keys refer to them by name too, which is why renaming and deleting must also walk the
 * modules of all pages. Lists that become empty are stored as absent.
 */
#include "editor/core/PageEdits.h"

#include <algorithm>

#include "model/Trim.h"

namespace kestrune::editor {

namespace {

// A name of nothing but white space is refused here, before the deck is copied.
std::string trimmedName(const std::string& name) {
  std::string trimmed = trimWhitespaceAndNewlines(name);
  if (trimmed.empty()) throw DeckError("A page needs a name.");
  return trimmed;
}

bool opens(const Module& m, const std::string& pageName) { return m.type == "folder" && m.page && *m.page == pageName; }

}  // namespace

Layout addPage(const Layout& layout, const std::string& name) {
  Layout result = layout;
  result.pages.push_back(Page{trimmedName(name), {}, std::nullopt});
  return validated(std::move(result));
}

Layout renamePage(const Layout& layout, const std::string& currentName, const std::string& newName) {
  std::string name = trimmedName(newName);
  Layout result = layout;
  auto page =
      std::find_if(result.pages.begin(), result.pages.end(), [&](const Page& p) { return p.name == currentName; });
  if (page == result.pages.end()) throw DeckError("That page is gone.");
  page->name = name;
  // Without this pass the folder keys would still hold the old name and open no page.
  for (auto& p : result.pages)
    for (auto& m : p.modules)
      if (opens(m, currentName)) m.page = name;
  return validated(std::move(result));
}

Layout deletePage(const Layout& layout, const std::string& name) {
  // Counted before anything is removed. A name that matches no page is not an error: nothing is
  // erased and the deck comes back with the same pages.
  if (layout.pages.size() < 2) throw DeckError("A deck needs at least one page.");
  Layout result = layout;
  std::erase_if(result.pages, [&](const Page& p) { return p.name == name; });
  for (auto& p : result.pages) std::erase_if(p.modules, [&](const Module& m) { return opens(m, name); });
  return validated(std::move(result));
}

Layout setPageApps(const Layout& layout, const std::string& pageName, const std::vector<std::string>& apps) {
  Layout result = layout;
  auto page = std::find_if(result.pages.begin(), result.pages.end(), [&](const Page& p) { return p.name == pageName; });
  if (page == result.pages.end()) throw DeckError("That page is gone.");
  std::vector<std::string> kept;
  for (const auto& app : apps) {
    std::string name = trimWhitespaceAndNewlines(app);
    // The first occurrence wins and the order stays: " Mail", "Notes", "Mail" gives "Mail",
    // "Notes".
    if (!name.empty() && std::find(kept.begin(), kept.end(), name) == kept.end()) kept.push_back(std::move(name));
  }
  for (auto& p : result.pages) {
    // Compared by address so that the edited page itself is skipped; its own list is replaced
    // below.
    if (&p == &*page || !p.apps) continue;
    std::erase_if(*p.apps, [&](const std::string& a) { return std::find(kept.begin(), kept.end(), a) != kept.end(); });
    if (p.apps->empty()) p.apps.reset();
  }
  if (kept.empty())
    page->apps.reset();
  else
    page->apps = std::move(kept);
  return validated(std::move(result));
}

Layout setShortcutHidden(const Layout& layout, const std::string& app, const std::vector<std::string>& path,
                         bool hidden) {
  if (app.empty() || path.empty()) throw DeckError("Pick an app and a menu item.");
  Layout result = layout;
  HiddenShortcuts table = result.hiddenShortcuts.value_or(HiddenShortcuts{});
  // Creates an empty entry for an app not seen before; when no path ends up in it, the entry is
  // erased again below. `paths` must not be used after that erase.
  auto& paths = table[app];
  if (hidden) {
    // Hiding a path twice keeps a single entry, and showing one that is not hidden changes
    // nothing.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
  } else {
    std::erase(paths, path);
  }
  if (paths.empty()) table.erase(app);
  if (table.empty())
    result.hiddenShortcuts.reset();
  else
    result.hiddenShortcuts = std::move(table);
  return validated(std::move(result));
}

std::vector<std::string> folderKeyTitles(const Layout& layout, const std::string& pageName) {
  std::vector<std::string> titles;
  for (const auto& p : layout.pages)
    for (const auto& m : p.modules)
      if (opens(m, pageName)) titles.push_back(m.title.value_or(m.id));
  return titles;
}

Layout movePageInLayout(const Layout& layout, std::int64_t from, std::int64_t to) {
  const auto count = static_cast<std::int64_t>(layout.pages.size());
  if (from < 0 || to < 0 || from >= count || to >= count) return layout;
  Layout result = layout;
  Page moved = std::move(result.pages[static_cast<std::size_t>(from)]);
  result.pages.erase(result.pages.begin() + from);
  // Moving 0 to 2 in A B C D first leaves B C D, then gives B C A D. As `to` is below the old
  // count, it is at most the size after the erase, so the insert position is valid.
  result.pages.insert(result.pages.begin() + to, std::move(moved));
  return validated(std::move(result));
}

}  // namespace kestrune::editor
