// Menu keys and the shortcuts widget: what the iPad may add from the menus and lists the
// Mac offered, and which shortcuts-widget presses go ahead.
#include "model/DeckValidation.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "server/MenuOffers.h"

namespace kestrune::selfcheck {

using namespace ipad;

namespace {

using Path = std::vector<std::string>;

std::vector<PageFace> starterFacesWithMenuKey(const Path& titles) {
  auto pages = starterFaces();
  auto& desk = pages[0].modules;
  desk.erase(std::remove_if(desk.begin(), desk.end(), [](const ModuleFace& f) { return f.id == "agenda"; }),
             desk.end());
  auto key = faceAt("ipad-m", "key", 0, 5, 1, 1);
  key.title = "x";
  key.menu = titles;
  desk.push_back(key);
  return pages;
}

IPadOffers menus(std::map<Path, std::string> offered) {
  IPadOffers offers;
  offers.menus = std::move(offered);
  return offers;
}

Layout menuDeck(std::optional<std::string> title, std::string value, std::optional<Path> path) {
  Module m;
  m.id = "m";
  m.type = "key";
  m.w = 1;
  m.h = 1;
  m.title = std::move(title);
  m.action = Action{"menu", std::move(value), std::move(path), std::nullopt, std::nullopt};
  Layout deck;
  deck.pages.push_back(Page{"P", {m}, std::nullopt});
  return deck;
}

std::vector<PageFace> starterFacesWithShortcuts(std::int64_t w, std::int64_t h) {
  auto pages = starterFaces();
  pages[1].modules.push_back(faceAt("ipad-sc", "shortcuts", 0, 3, w, h));
  return pages;
}

}  // namespace

// Menu keys offered to the iPad: only an offered command may become a new key, and an
// existing menu key is never re-pointed from the iPad.
KESTRUNE_SELFCHECK_GROUP(123, offeredMenuKeyChecks) {
  const Layout& deck = starterDeck();
  const auto newTabOffer = menus({{{"Safari", "File", "New Tab"}, "⌘T"}});

  auto merged = merge(deck, starterFacesWithMenuKey({"Safari", "File", "New Tab"}), newTabOffer);
  check(merged.has_value());
  auto key = findModule(std::string("ipad-m"), merged->pages);
  check(key && key->action && key->action->type == "menu");
  expectEqual(key->action->value, std::string("Safari"));
  expectEqual(key->action->path, std::optional<Path>(Path{"File", "New Tab"}));
  expectEqual(key->title, std::optional<std::string>("New Tab"));
  expectEqual(key->hint, std::optional<std::string>("⌘T"));

  check(!merge(deck, starterFacesWithMenuKey({"Safari", "File", "Close"}), newTabOffer));
  check(!merge(deck, starterFacesWithMenuKey({"Terminal", "File", "New Tab"}), newTabOffer));
  check(!merge(deck, starterFacesWithMenuKey({"Safari"}), menus({{{"Safari"}, ""}})));

  const Layout safari = menuDeck("New Tab", "Safari", Path{"File", "New Tab"});
  validateLayout(safari);
  auto faces = pageFaces(safari.pages);
  faces[0].modules[0].menu = Path{"Terminal", "Shell", "Kill"};
  faces[0].modules[0].title = "Kill";
  auto kept = merge(safari, faces);
  check(kept.has_value());
  auto m = findModule(std::string("m"), kept->pages);
  check(m && m->action && m->action->value == "Safari");
  expectEqual(m->action->path, std::optional<Path>(Path{"File", "New Tab"}));
  expectEqual(m->title, std::optional<std::string>("New Tab"));

  const std::pair<std::string, std::optional<Path>> refused[] = {
      {"Safari", Path{}}, {" ", Path{"File"}}, {"Safari", Path{"File", ""}}, {"Safari", std::nullopt}};
  for (const auto& [value, path] : refused)
    expectThrows([&] { validateLayout(menuDeck(std::nullopt, value, path)); });

  try {
    check(!Action::fromJson(Json{{"type", "app"}, {"value", "Finder"}}).path);
  } catch (...) {
  }
}

// The shortcuts widget: its size when the iPad adds one, and which presses go ahead.
KESTRUNE_SELFCHECK_GROUP(124, shortcutsWidgetChecks) {
  const Layout& deck = starterDeck();
  auto added = merge(deck, starterFacesWithShortcuts(4, 3));
  check(added && findModule(std::string("ipad-sc"), added->pages));
  check(!merge(deck, starterFacesWithShortcuts(1, 1)));

  const std::set<Path> newTabPaths = {{"File", "New Tab"}};
  struct Case {
    std::optional<std::string> offeredApp;
    std::optional<std::set<Path>> offeredPaths;
    std::string front, app;
    Path path;
    bool allowed;
  };
  const Case cases[] = {
      {"Safari", newTabPaths, "Safari", "Safari", {"File", "New Tab"}, true},
      {"Safari", newTabPaths, "Terminal", "Safari", {"File", "New Tab"}, false},
      {"Safari", newTabPaths, "Safari", "Safari", {"File", "Close"}, false},
      {std::nullopt, std::nullopt, "Safari", "Safari", {"File", "New Tab"}, false},
  };
  for (const auto& c : cases)
    expectEqual(shortcutPressAllowed(c.offeredApp, c.offeredPaths, c.front, c.app, c.path, false), c.allowed);
}

}  // namespace kestrune::selfcheck
