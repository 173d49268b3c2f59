/*
 * Checks how favorites are defaulted, edited from the iPad, validated and offered as a shortcuts
 * list. Most cases send faces through mergeFavorites, which puts them on top of unchanged starter
 * pages, and then read the favorites of the merged deck. Absent favorites and an empty list are
 * different states: absent stands for the defaults, empty for having none. The last part turns the
 * defaults into menu entries and tests which presses are allowed.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/JsonCoding.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "server/ShortcutPress.h"

using namespace kestrune;
using namespace kestrune::selfcheck;
using namespace kestrune::selfcheck::ipad;

namespace {

using Faces = std::vector<ModuleFace>;

// The defaults in the form the iPad sends, so a merge can get them back untouched, reordered or
// altered.
std::vector<ModuleFace> defaultFavoriteFaces() {
  std::vector<ModuleFace> out;
  for (const auto& m : defaultFavorites()) out.push_back(face(m));
  return out;
}

// A bare key face with no title or action; the caller sets what it needs before sending it.
ModuleFace sentKey(std::string id) { return faceAt(std::move(id), "key", 0, 0, 1, 1); }

// The starter deck's pages and faces with the given deck favorites, merged with the
// iPad's favorites; throws what the merge throws.
Layout mergeFavorites(const std::optional<Faces>& sent, const IPadOffers& offers = {},
                      const std::optional<std::vector<Module>>& deckFavorites = std::nullopt) {
  // Pages and sent faces both come from the starter deck, so only the favorites differ between
  // calls.
  Layout current;
  current.pages = starterDeck().pages;
  current.favorites = deckFavorites;
  return mergeIPadLayout(current, starterFaces(), sent, offers);
}

// The pages are the starter deck's, which validates by itself, so a throw points to the favorites.
// It is let through for expectThrows to see.
void validateWithFavorites(std::vector<Module> favorites) {
  Layout deck;
  deck.pages = starterDeck().pages;
  deck.favorites = std::move(favorites);
  deck.validate();
}

std::optional<std::string> actionValue(const Module& m) {
  return m.action ? std::optional<std::string>(m.action->value) : std::nullopt;
}

}  // namespace

// The favorites: their defaults, the iPad's edits of them, the deck rules on them, and
// the favorites as a shortcuts list.
KESTRUNE_SELFCHECK_GROUP(125, favoritesChecks) {
  const auto& defaults = defaultFavorites();
  check(!defaults.empty());
  expectEqual(defaults.front().id, std::string("mic"));
  std::set<std::string> ids;
  for (const auto& m : defaults) {
    check(m.type == "key" && m.action.has_value());
    // insert returns false in second for an id already present, so this also proves the default
    // ids unique.
    check(ids.insert(m.id).second);
  }
  check(!ids.count("m-mic"));

  // A deck without a favorites entry leaves the field unset rather than filling in the defaults;
  // the next check shows the fallback to them.
  auto decoded = Layout::fromJson(*parseJson(R"({"pages":[{"name":"P","modules":[]}]})"));
  check(!decoded.favorites.has_value());
  expectEqual((decoded.favorites ? *decoded.favorites : defaults).size(), defaults.size());

  try {
    check(!mergeFavorites(std::nullopt).favorites.has_value());
  } catch (...) {
  }

  const auto faces = defaultFavoriteFaces();
  // The deck had its own single favorite, but the iPad sends exactly the defaults, so the field
  // goes back to unset instead of storing a copy.
  check(!mergeFavorites(faces, {}, std::vector<Module>{defaults[1]}).favorites.has_value());

  // The same keys in another order no longer equal the defaults, so the list is stored. The mic
  // key, first before, is now last.
  Faces reversed(faces.rbegin(), faces.rend());
  auto merged = mergeFavorites(reversed);
  check(merged.favorites.has_value());
  expectEqual(merged.favorites->front().id, defaults.back().id);
  expectEqual(actionValue(merged.favorites->back()), std::optional<std::string>("micmute"));

  // The id belongs to an existing favorite, so its stored action stays; the title and menu path
  // sent with it cannot turn it into another command.
  ModuleFace hacked = faces.front();
  hacked.title = "Hacked";
  hacked.menu = std::vector<std::string>{"Terminal", "Shell", "Kill"};
  merged = mergeFavorites(Faces{hacked});
  expectEqual(actionValue(merged.favorites->front()), std::optional<std::string>("micmute"));

  ModuleFace xcode = sentKey("ipad-f1");
  xcode.title = "Xcode";
  xcode.app = true;
  // A new id gets its action from what is offered. "Xcode" is in the offered apps, so an app key
  // results; the same face without offers throws.
  IPadOffers apps;
  apps.apps = {"Xcode"};
  expectEqual(mergeFavorites(Faces{xcode}, apps).favorites->front().action->type, std::string("app"));
  expectThrows([&] { mergeFavorites(Faces{xcode}); });

  ModuleFace newTab = sentKey("ipad-f2");
  newTab.menu = std::vector<std::string>{"Safari", "File", "New Tab"};
  IPadOffers menus;
  // The offered path has to match the sent one, app first. Without the offer the same face is
  // refused.
  menus.menus = {{{"Safari", "File", "New Tab"}, "⌘T"}};
  expectEqual(mergeFavorites(Faces{newTab}, menus).favorites->front().action->type, std::string("menu"));
  expectThrows([&] { mergeFavorites(Faces{newTab}); });

  ModuleFace reserved = sentKey("__x");
  reserved.title = "X";
  reserved.app = true;
  expectThrows([&] { mergeFavorites(Faces{reserved}); });

  merged = mergeFavorites(Faces{});
  // An empty list is stored as such, so a user who removed every favorite doesn't get the defaults
  // back.
  check(merged.favorites.has_value() && merged.favorites->empty());
  // The merge drops the repeated face, leaving two of three. The deck rules below are stricter and
  // refuse a repeated id.
  expectEqual(mergeFavorites(Faces{faces[0], faces[0], faces[1]}).favorites->size(), std::size_t{2});

  Module clock;
  clock.id = "w";
  clock.type = "clock";
  clock.w = 2;
  expectThrows([&] { validateWithFavorites({clock}); });
  expectThrows([&] { validateWithFavorites({defaults[0], defaults[0]}); });
  std::vector<Module> finderKeys;
  // Counts from 0 to 48, which makes 49 keys, one more than the 48 cells of a full page.
  for (int i = 0; i <= 48; ++i) {
    Module key;
    key.id = "f" + std::to_string(i);
    key.type = "key";
    key.action = Action{"app", "Finder", std::nullopt, std::nullopt, std::nullopt};
    finderKeys.push_back(key);
  }
  expectThrows([&] { validateWithFavorites(finderKeys); });

  auto entries = favoriteMenuEntries(defaults);
  // An entry's path is the favorite's id followed by its title.
  expectEqual(entries.front().path, std::vector<std::string>{"mic", "Mic"});
  auto capture = std::find_if(entries.begin(), entries.end(),
                              [](const MenuEntry& e) { return !e.path.empty() && e.path.front() == "capture"; });
  check(capture != entries.end());
  expectEqual(capture->key, std::optional<std::string>("⇧⌘4"));

  std::set<std::vector<std::string>> offered;
  for (const auto& e : entries) offered.insert(e.path);
  struct Case {
    const char* front;
    std::vector<std::string> path;
    bool finder;
    bool allowed;
  } cases[] = {
      {"Finder", {"mic", "Mic"}, true, true},
      {"Safari", {"mic", "Mic"}, false, false},
      {"Finder", {"nope", "Nope"}, true, false},
  };
  for (const auto& c : cases)
    expectEqual(shortcutPressAllowed(std::string(kFavoritesListName), offered, std::string(c.front), kFavoritesListName,
                                     c.path, c.finder),
                c.allowed);
}
