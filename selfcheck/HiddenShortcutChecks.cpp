// The editor's two edits that concern other applications: the applications of a page
// (an application belongs to one page only; an empty list is stored as absent) and the
// hidden menu shortcuts of an application (no repeats; the last path shown takes its
// application, then the table, with it); and an iPad edit keeping the hidden shortcuts.
#include "editor/core/PageEdits.h"
#include "model/DeckFaces.h"
#include "selfcheck/EditFixtures.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

namespace {

using Apps = std::vector<std::string>;
using Path = std::vector<std::string>;

template <class F>
std::optional<Layout> attempt(F&& edit) {
  try {
    return edit();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(166, pageAppAndHiddenShortcutChecks) {
  const Layout& deck = noClockDeck();
  check(deck.pages.size() >= 2);

  // 1–4. Page apps.
  auto first = attempt([&] { return editor::setPageApps(deck, "Desk", {" Safari ", "Safari", "Notes", ""}); });
  check(first.has_value());
  check(first->pages[0].apps == Apps{"Safari", "Notes"});
  auto second = attempt([&] { return editor::setPageApps(*first, deck.pages[1].name, {"Safari"}); });
  check(second.has_value());
  check(second->pages[1].apps == Apps{"Safari"});
  check(second->pages[0].apps == Apps{"Notes"});
  if (auto cleared = attempt([&] { return editor::setPageApps(*second, deck.pages[1].name, {}); }))
    check(!cleared->pages[1].apps);
  expectThrows([&] { editor::setPageApps(deck, "Nope", {"Safari"}); });

  // 5–9. Hidden shortcuts.
  const Path newTab{"File", "New Tab"};
  const Layout hidden = editor::setShortcutHidden(deck, "Safari", newTab, true);
  check(hidden.hiddenShortcuts && hidden.hiddenShortcuts->count("Safari"));
  check(hidden.hiddenShortcuts->at("Safari") == std::vector<Path>{newTab});
  auto twice = attempt([&] { return editor::setShortcutHidden(hidden, "Safari", newTab, true); });
  check(twice && twice->hiddenShortcuts && twice->hiddenShortcuts->at("Safari").size() == 1);
  if (auto shown = attempt([&] { return editor::setShortcutHidden(hidden, "Safari", newTab, false); }))
    check(!shown->hiddenShortcuts);
  expectThrows([&] { editor::setShortcutHidden(deck, "", {"File"}, true); });
  expectThrows([&] { editor::setShortcutHidden(deck, "Safari", {}, true); });

  // 10. An iPad edit of the same pages keeps the table.
  auto merged = ipad::merge(hidden, pageFaces(hidden.pages));
  check(merged && merged->hiddenShortcuts && merged->hiddenShortcuts->count("Safari"));
  check(merged->hiddenShortcuts->at("Safari") == std::vector<Path>{newTab});
}

}  // namespace kestrune::selfcheck
