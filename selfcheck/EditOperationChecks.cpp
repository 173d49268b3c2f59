// The editor's edit operations over the starter deck without its clock: adding, moving,
// resizing and removing modules, a key's action and title, the page edits and the page
// order; and the action check that guards every key. Pure: nothing is written anywhere.
#include <vector>

#include "editor/core/ModuleEdits.h"
#include "editor/core/ModuleSettings.h"
#include "editor/core/PageEdits.h"
#include "model/ActionCheck.h"
#include "model/DeckQueries.h"
#include "selfcheck/EditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

namespace {

using namespace kestrune::editor;

Action plain(const char* type, const std::string& value, std::optional<std::vector<std::string>> path = {}) {
  return Action{type, value, std::move(path), std::nullopt, std::nullopt};
}

std::vector<Module> fullPageKeys48() {
  std::vector<Module> keys;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 8; ++c) {
      Module m = placedModule("k" + std::to_string(c) + std::to_string(r), "key", c, r);
      m.title = "K";
      m.action = plain("app", "Finder");
      keys.push_back(std::move(m));
    }
  return keys;
}

// The module an add returned, looked up by its id on the returned pages.
Module addedModule(const AddedModule& added) {
  auto m = findModule(added.id, added.layout.pages);
  check(m.has_value());
  return *m;
}

// Runs an add that may be refused; `onSuccess` checks the module when it was not.
template <class F>
void addMayThrow(const Layout& deck, const std::string& page, const std::string& type, std::optional<Cell> cell,
                 F onSuccess) {
  std::optional<AddedModule> added;
  try {
    added = addModule(deck, page, type, std::nullopt, cell);
  } catch (const DeckError&) {
    return;
  }
  onSuccess(addedModule(*added));
}

void actionChecks() {
  const std::vector<Action> valid{plain("url", "https://example.org/x"),
                                  plain("hotkey", "cmd+shift+4"),
                                  plain("media", "playpause"),
                                  plain("system", "micmute"),
                                  plain("app", "Safari"),
                                  plain("shortcut", "Morning"),
                                  plain("menu", "Safari", std::vector<std::string>{"File", "New Tab"})};
  for (const auto& a : valid) validateAction(a);
  const std::vector<Action> invalid{plain("url", "file:///etc/hosts"),
                                    plain("url", "javascript:alert(1)"),
                                    plain("url", "https://"),
                                    plain("hotkey", "cmd+bogus"),
                                    plain("media", "bogus"),
                                    plain("system", "reboot"),
                                    plain("app", " "),
                                    plain("shell", "rm -rf /"),
                                    plain("menu", "Safari"),
                                    plain("menu", "Safari", std::vector<std::string>{"File", ""})};
  for (const auto& a : invalid) expectThrows([&] { validateAction(a); });
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(142, editOperationChecks) {
  const Layout& deck = noClockDeck();
  const std::string desk = deck.pages.at(0).name;

  // 1–2. The clock is gone; a weather widget takes the first free place at its smallest.
  check(!findModule(std::string("clock"), deck.pages));
  const auto& weather = weatherAddedDeck();
  auto added = findModule(weather.id, weather.layout.pages);
  check(added && added->w == 1 && added->h == 1);

  // 3. A page of 48 keys takes nothing more.
  Layout full = deck;
  full.pages.at(0).modules = fullPageKeys48();
  expectThrows([&] { addModule(full, desk, "key"); });

  // 4. A folder's page keeps its Back cell free.
  std::string folderTarget;
  for (const auto& p : deck.pages)
    if (folderTarget.empty() && isFolderPage(deck, p.name)) folderTarget = p.name;
  check(folderTarget == "Meeting");
  addMayThrow(deck, folderTarget, "key", std::nullopt, [](const Module& m) { check(m.x != 0 || m.y != 0); });

  // 5–7. Moving onto the one key there swaps the two; off the grid is refused; a resize
  // stops at the key's largest size.
  std::optional<Module> a, b;
  for (const auto& m : deck.pages.at(0).modules) {
    if (m.type != "key") continue;
    if (!a)
      a = m;
    else if (!b)
      b = m;
  }
  check(a && b);
  Layout swapped = moveModule(deck, a->id, b->x, b->y);
  auto a2 = findModule(a->id, swapped.pages);
  auto b2 = findModule(b->id, swapped.pages);
  check(a2 && b2 && a2->x == 1 && a2->y == 2 && b2->x == 0 && b2->y == 2);
  expectThrows([&] { moveModule(deck, a->id, 9, 9); });
  auto big = findModule(a->id, resizeModule(deck, a->id, 5, 5).pages);
  check(big && big->w == 2 && big->h == 2);

  // 8–9. The action check.
  actionChecks();

  // 10–12. A key's action sets its light; a bad shortcut is refused; a fixed title.
  auto mic = findModule(a->id, setPlainAction(deck, a->id, "system", "micmute").pages);
  check(mic && mic->state == "mic");
  expectThrows([&] { setPlainAction(deck, a->id, "hotkey", "cmd+bogus"); });
  Layout renamedKey = updateModule(deck, a->id, [](Module& m) { m.title = "Renamed"; });
  expectEqual(findModule(a->id, renamedKey.pages)->title, std::optional<std::string>("Renamed"));

  // 13–14. Folder keys follow a renamed page and go with a deleted one.
  Layout renamed = renamePage(deck, folderTarget, "Calls");
  check(isFolderPage(renamed, "Calls") && !isFolderPage(renamed, folderTarget));
  Layout deleted = deletePage(deck, folderTarget);
  check(!isFolderPage(deleted, folderTarget) && deleted.pages.size() == deck.pages.size() - 1);

  // 15–18. A deck keeps one page; page names are unique and not blank.
  Layout only{{Page{"Only", {}, std::nullopt}}, std::nullopt, std::nullopt};
  expectThrows([&] { deletePage(only, "Only"); });
  expectThrows([&] { addPage(deck, desk); });
  expectThrows([&] { addPage(deck, "  "); });
  check(addPage(deck, "Extra").pages.size() == deck.pages.size() + 1);

  // 19. Page order.
  expectEqual(movePageInLayout(deck, 0, 1).pages.at(1).name, desk);

  // 20–23. Adds at a given cell: free, taken, off the grid, the Back cell.
  auto atOrigin = addedModule(addModule(deck, desk, "key", std::nullopt, Cell{0, 0}));
  check(atOrigin.x == 0 && atOrigin.y == 0);
  addMayThrow(deck, desk, "key", Cell{a->x, a->y}, [](const Module& m) { check(m.x != 0 || m.y != 2); });
  addMayThrow(deck, desk, "weather", Cell{99, 99},
              [](const Module& m) { check(m.x + m.w <= 8 && m.y + m.h <= 6 && m.x >= 0 && m.y >= 0); });
  addMayThrow(deck, folderTarget, "key", Cell{0, 0}, [](const Module& m) { check(m.x != 0 || m.y != 0); });
}

}  // namespace kestrune::selfcheck
