/*
 * Sends edited page faces through mergeIPadLayout and compares either the merged Layout or the
 * text of the DeckError with what is expected. In the main table each row gets a fresh Edit built
 * from the starter deck, changes its faces, favorites or offers, and is merged against the
 * untouched starter deck, so rows can be added or moved freely. The other tests build their own
 * input where the starter deck is not enough: the page limit, thousands of favorites, widget
 * settings and names in decomposed Unicode form.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/DeckError.h"
#include "model/DeckFaces.h"
#include "model/DeckQueries.h"
#include "model/IPadEdits.h"
#include "model/StarterDeck.h"
#include "selfcheck/IPadEditFixtures.h"

using namespace kestrune;

namespace {

using kestrune::selfcheck::ipad::faceAt;

// Returns a reference into the vector, so a later push_back on pages may leave it dangling. It
// matches the current name, not was: look a page up before renaming it. A name that is not there
// throws a logic_error, which the table's DeckError handler does not take for a refusal.
PageFace& pageNamed(std::vector<PageFace>& pages, const std::string& name) {
  for (auto& p : pages)
    if (p.name == name) return p;
  throw std::logic_error("no page " + name);
}

// An id that is not on the page leaves it as it was, without an error. Erasing moves the later
// modules, so references into page.modules must be taken afterwards.
void removeModule(PageFace& page, const std::string& id) {
  std::erase_if(page.modules, [&](const ModuleFace& m) { return m.id == id; });
}

// Desk without the calendar strip, the given face in its place.
void onDesk(std::vector<PageFace>& pages, ModuleFace face) {
  auto& desk = pageNamed(pages, "Desk");
  removeModule(desk, "agenda");
  desk.modules.push_back(std::move(face));
}

// The defaults are an iPad that changed nothing: the starter pages as faces, no favorites sent,
// nothing offered. Favorites left absent differ from an empty list, which the merge stores as
// empty.
struct Edit {
  std::vector<PageFace> pages = pageFaces(starterDeck().pages);
  std::optional<std::vector<ModuleFace>> favorites;
  IPadOffers offers;
};

using Check = std::function<void(const Layout&)>;

// One row of the table. The change edits the input before the merge, and either refusal or check
// says what must come out.
struct Case {
  const char* name;
  std::function<void(Edit&)> change;
  // A lone "?" means that some DeckError must come, whatever its text. Any other text has to equal
  // the message exactly.
  std::string refusal;  // empty: accepted
  // Runs only when the merge returns. A row without it is still tested for acceptance or refusal.
  Check check = nullptr;
};

// Searches the pages only, not the favorites. The result is a Module of its own, or empty when no
// page has the id.
std::optional<Module> find(const Layout& l, const std::string& id) { return findModule(id, l.pages); }

// Keeps page order, so comparing the result tests the order of the pages as well as their names.
std::vector<std::string> names(const Layout& l) {
  std::vector<std::string> out;
  for (const auto& p : l.pages) out.push_back(p.name);
  return out;
}

// These texts are compared whole with what the merge throws, so a change of wording there has to
// be made here too.
const std::string kWidgets = "the iPad can only add widgets, app keys, menu keys and display keys";
const std::string kFavorites = "favorites can only be keys on this deck, apps or menu items this Mac offered";
const std::string kPageName = "a page name is 1 to 24 plain characters";

TEST(IPadEdits, MergeRules) {
  const Case cases[] = {
      {"unchanged faces give the same pages", [](Edit&) {}, "",
       [](const Layout& l) {
         EXPECT_EQ(names(l), (std::vector<std::string>{"Desk", "Media", "Meeting"}));
         EXPECT_FALSE(l.favorites);
       }},
      {"the Mac keeps title, action and state",
       [](Edit& e) {
         // The agenda is taken out to show that a module missing from the faces is gone from the
         // merged deck, while mic is matched to its stored module by id.
         auto& desk = pageNamed(e.pages, "Desk");
         removeModule(desk, "agenda");
         for (auto& m : desk.modules)
           if (m.id == "mic") {
             // The position is taken from the face. The title, hint and icon set next must lose to
             // the stored module.
             m.y = 5;
             m.title = "Hacked";
             m.hint = "x";
             m.icon = "bolt";
           }
       },
       "",
       [](const Layout& l) {
         auto mic = find(l, "mic");
         ASSERT_TRUE(mic);
         EXPECT_EQ(mic->y, 5);
         EXPECT_EQ(mic->title, "Mic");
         EXPECT_EQ(mic->state, "mic");
         EXPECT_EQ(mic->action->value, "micmute");
         // Holds whether the stored key has no icon or another one; only the icon that was sent is
         // ruled out.
         EXPECT_FALSE(mic->icon.has_value() && *mic->icon == "bolt");
         EXPECT_FALSE(find(l, "agenda"));
       }},
      {"a key not marked as an app",
       [](Edit& e) {
         auto f = faceAt("x", "key", 0, 5);
         f.title = "Terminal";
         // The title matches an offered app, so it is the missing app mark alone that gets this
         // key refused.
         f.app = false;
         onDesk(e.pages, f);
         e.offers.apps = {"Terminal"};
       },
       kWidgets},
      {"an app that was not offered",
       [](Edit& e) {
         auto f = faceAt("ipad-1", "key", 0, 5);
         f.title = "Xcode";
         f.app = true;
         onDesk(e.pages, f);
         // Something is offered, just not Xcode: the title has to be among the offered apps, and a
         // non-empty offer is not enough.
         e.offers.apps = {"Terminal"};
       },
       kWidgets},
      {"an offered app becomes an app key",
       [](Edit& e) {
         auto f = faceAt("ipad-1", "key", 0, 5);
         f.title = "Xcode";
         f.app = true;
         // Only the offered name makes it into the new key. The hint is not part of the offer and
         // must be dropped, not refused.
         f.hint = "sneaky";
         onDesk(e.pages, f);
         e.offers.apps = {"Xcode"};
       },
       "",
       [](const Layout& l) {
         auto k = find(l, "ipad-1");
         ASSERT_TRUE(k);
         EXPECT_EQ(k->action->type, "app");
         EXPECT_EQ(k->action->value, "Xcode");
         EXPECT_EQ(k->title, "Xcode");
         EXPECT_FALSE(k->hint);
       }},
      {"an offered menu item becomes a menu key",
       [](Edit& e) {
         auto f = faceAt("ipad-m", "key", 0, 5);
         f.menu = std::vector<std::string>{"Safari", "File", "New Tab"};
         onDesk(e.pages, f);
         // The offer maps the whole path to its shortcut. The first entry, Safari, becomes the
         // action's value, the rest, File and New Tab, its path, the last entry the title, and the
         // mapped ⌘T the hint.
         e.offers.menus[{"Safari", "File", "New Tab"}] = "⌘T";
       },
       "",
       [](const Layout& l) {
         auto k = find(l, "ipad-m");
         ASSERT_TRUE(k);
         EXPECT_EQ(k->title, "New Tab");
         EXPECT_EQ(k->hint, "⌘T");
         EXPECT_EQ(k->icon, "keyboard");
         EXPECT_EQ(k->action->type, "menu");
         EXPECT_EQ(k->action->value, "Safari");
         EXPECT_EQ(k->action->path, (std::vector<std::string>{"File", "New Tab"}));
       }},
      {"a one-entry menu is never a menu key",
       [](Edit& e) {
         auto f = faceAt("ipad-m", "key", 0, 5);
         f.menu = std::vector<std::string>{"Safari"};
         onDesk(e.pages, f);
         // The path is offered, so the refusal can only come from its length: a single entry names
         // an app and no item in it.
         e.offers.menus[{"Safari"}] = "";
       },
       kWidgets},
      {"a new widget drops title and foreign settings",
       [](Edit& e) {
         auto f = faceAt("ipad-2", "weather", 0, 5, 2, 1);
         f.title = "x";
         f.agent = "nope";
         // A water widget keeps 45, as the WidgetSettings test shows, so the value is dropped here
         // because of the widget's type. Foreign settings do not get the widget refused.
         f.every = 45;
         onDesk(e.pages, f);
       },
       "",
       [](const Layout& l) {
         auto w = find(l, "ipad-2");
         ASSERT_TRUE(w);
         EXPECT_FALSE(w->title);
         EXPECT_FALSE(w->agent);
         EXPECT_FALSE(w->every);
       }},
      {"reserved id", [](Edit& e) { onDesk(e.pages, faceAt("__back", "clock", 0, 5, 2, 1)); },
       "“__back” is a reserved id"},
      {"new folder",
       [](Edit& e) {
         auto f = faceAt("ipad-f", "folder", 0, 5);
         // Media exists, so the refusal is about adding a folder at all and not about its target.
         f.page = "Media";
         onDesk(e.pages, f);
       },
       kWidgets},
      {"changed type",
       [](Edit& e) {
         // The id stays while the type changes from key to clock. A face with a stored id stands
         // for that module, so it may not bring another type.
         auto& desk = pageNamed(e.pages, "Desk");
         for (auto& m : desk.modules)
           if (m.id == "mic") m = faceAt("mic", "clock", 0, 2, 2, 1);
       },
       "“mic” changed type"},
      {"only Desk: the folder opens a page that is gone", [](Edit& e) { e.pages.resize(1); }, "?"},
      {"the Back cell of a folder page",
       [](Edit& e) { pageNamed(e.pages, "Meeting").modules.push_back(faceAt("ipad-3", "timer", 0, 0)); }, "?"},
      {"rename with was: folders follow, apps kept",
       [](Edit& e) {
         auto& p = pageNamed(e.pages, "Meeting");
         // was ties the face to its stored page, and name then carries the new name. With it the
         // merge can point the stored folder "meeting" at Calls.
         p.was = "Meeting";
         p.name = "Calls";
         // Absent apps mean that the face says nothing about them, so the stored Music and Spotify
         // stay. An empty list would clear them.
         pageNamed(e.pages, "Media").apps.reset();
       },
       "",
       [](const Layout& l) {
         EXPECT_EQ(names(l), (std::vector<std::string>{"Desk", "Media", "Calls"}));
         EXPECT_EQ(find(l, "meeting")->page, "Calls");
         EXPECT_EQ(l.pages[1].apps, (std::vector<std::string>{"Music", "Spotify"}));
         EXPECT_EQ(l.pages[2].apps, starterDeck().pages[2].apps);
       }},
      {"two pages swap names",
       [](Edit& e) {
         // Both references are taken before either name changes, since in the middle of the swap
         // two pages carry the same name.
         auto& media = pageNamed(e.pages, "Media");
         auto& desk = pageNamed(e.pages, "Desk");
         media.was = "Media";
         desk.was = "Desk";
         media.name = "Desk";
         desk.name = "Media";
       },
       "",
       [](const Layout& l) {
         // The faces keep their places and only the names change, so Media now comes first.
         EXPECT_EQ(names(l), (std::vector<std::string>{"Media", "Desk", "Meeting"}));
       }},
      {"rename and a new page with the old name",
       [](Edit& e) {
         auto& media = pageNamed(e.pages, "Media");
         media.was = "Media";
         media.name = "Tunes";
         // Without was the new face claims the stored Media by its name, which the renamed face
         // already claims through was. The push comes last because it may move the pages and leave
         // the reference media dangling.
         e.pages.push_back(PageFace{"Media", {}, {}, {}});
       },
       "two pages claim the page “Media”"},
      {"two faces claim one page",
       [](Edit& e) {
         // Neither face has was, so both claim the stored Desk by name.
         e.pages.push_back(PageFace{"Desk", {}, {}, {}});
       },
       "two pages claim the page “Desk”"},
      {"was names a page that is gone", [](Edit& e) { pageNamed(e.pages, "Media").was = "Nope"; },
       "the page “Nope” is gone"},
      {"new page with a tab",
       [](Edit& e) {
         e.pages.push_back(PageFace{"A\tB", {}, {}, {}});
       },
       kPageName},
      {"new page with a leading blank",
       [](Edit& e) {
         e.pages.push_back(PageFace{" A", {}, {}, {}});
       },
       kPageName},
      {"new page of 25 characters",
       [](Edit& e) {
         e.pages.push_back(PageFace{std::string(25, 'x'), {}, {}, {}});
       },
       kPageName},
      {"new page of 24 characters",
       [](Edit& e) {
         // The limit includes 24. The third initializer is an empty apps list, which a new page
         // must store as absent.
         e.pages.push_back(PageFace{std::string(24, 'x'), {}, std::vector<std::string>{}, {}});
       },
       "", [](const Layout& l) { EXPECT_FALSE(l.pages.back().apps); }},
      {"renamed to an unclean name",
       [](Edit& e) {
         auto& media = pageNamed(e.pages, "Media");
         media.was = "Media";
         // Well within the length and free of control characters: the two blanks in a row are what
         // makes the name unclean.
         media.name = "A  B";
       },
       kPageName},
      {"too many pages",
       [](Edit& e) {
         // The starter deck has 3 pages, so 8 more make 11, one over the limit.
         for (int i = 0; i < 8; ++i) e.pages.push_back(PageFace{"P" + std::to_string(i), {}, {}, {}});
       },
       "a deck has at most 10 pages"},
      {"page apps: repeat dropped, offered added",
       [](Edit& e) {
         // Music and Spotify are not offered but already belong to the page, so they pass. VLC is
         // new to it and passes only through the offer.
         pageNamed(e.pages, "Media").apps = std::vector<std::string>{"Music", "Spotify", "VLC", "VLC"};
         e.offers.apps = {"VLC"};
       },
       "",
       [](const Layout& l) {
         EXPECT_EQ(l.pages[1].apps, (std::vector<std::string>{"Music", "Spotify", "VLC"}));
       }},
      {"page apps: not offered",
       [](Edit& e) {
         // The same new app without an offer. Music alone would pass, as it is already stored for
         // this page.
         pageNamed(e.pages, "Media").apps = std::vector<std::string>{"Music", "VLC"};
       },
       "the iPad can only pick apps this Mac offered"},
      {"page apps: empty list clears", [](Edit& e) { pageNamed(e.pages, "Media").apps = std::vector<std::string>{}; },
       "", [](const Layout& l) { EXPECT_FALSE(l.pages[1].apps); }},
      {"favorites equal to the defaults are stored as absent",
       [](Edit& e) {
         // The list sent is one entry longer than the defaults, so the comparison with them has to
         // come after the repeat is dropped.
         std::vector<ModuleFace> favs;
         for (const auto& m : defaultFavorites()) favs.push_back(face(m));
         favs.push_back(favs.front());  // a repeat is dropped
         e.favorites = favs;
       },
       "", [](const Layout& l) { EXPECT_FALSE(l.favorites); }},
      {"favorites in another order are stored",
       [](Edit& e) {
         std::vector<ModuleFace> favs;
         // Inserting at the front reverses the defaults. The keys are the same, so only the order
         // can make the list count as changed.
         for (const auto& m : defaultFavorites()) favs.insert(favs.begin(), face(m));
         e.favorites = favs;
       },
       "",
       [](const Layout& l) {
         ASSERT_TRUE(l.favorites);
         EXPECT_EQ(l.favorites->size(), defaultFavorites().size());
         EXPECT_EQ(l.favorites->front().id, defaultFavorites().back().id);
       }},
      {"empty favorites stay empty", [](Edit& e) { e.favorites = std::vector<ModuleFace>{}; }, "",
       [](const Layout& l) {
         // Absent is how the default favorites are stored, so an emptied list must stay present or
         // the defaults would come back.
         ASSERT_TRUE(l.favorites);
         EXPECT_TRUE(l.favorites->empty());
       }},
      {"a favorite naming a page key is that key as stored",
       [](Edit& e) {
         // The id names a key that is already on a page. The merge takes that stored key, and the
         // title sent with the face is ignored.
         auto f = faceAt("m-mute", "key", 0, 0);
         f.title = "Hacked";
         e.favorites = std::vector<ModuleFace>{f};
       },
       "",
       [](const Layout& l) {
         ASSERT_TRUE(l.favorites);
         EXPECT_EQ(l.favorites->front().title, find(l, "m-mute")->title);
       }},
      {"a reserved favorite even for an offered app",
       [](Edit& e) {
         auto f = faceAt("__x", "key", 0, 0);
         f.app = true;
         f.title = "Xcode";
         // With the app offered, nothing but the id "__x" is left to refuse. The message is the
         // one for favorites, not the one a reserved id gets on a page.
         e.offers.apps = {"Xcode"};
         e.favorites = std::vector<ModuleFace>{f};
       },
       kFavorites},
      {"an unoffered display as favorite",
       [](Edit& e) {
         auto f = faceAt("ipad-d1", "display", 0, 5);
         f.display = "UUID-OTHER";
         e.favorites = std::vector<ModuleFace>{f};
       },
       kFavorites},
      {"an offered display key takes the offered name",
       [](Edit& e) {
         auto f = faceAt("ipad-d1", "display", 0, 5);
         f.title = "Hacked";
         f.display = "UUID-LG";
         // The face goes on a page as a new module, so it needs the offer. The offer also supplies
         // the title, in place of the one sent.
         pageNamed(e.pages, "Meeting").modules.push_back(f);
         e.offers.displays["UUID-LG"] = "LG HDR 4K";
       },
       "",
       [](const Layout& l) {
         auto d = find(l, "ipad-d1");
         ASSERT_TRUE(d);
         EXPECT_EQ(d->title, "LG HDR 4K");
         EXPECT_EQ(d->display, "UUID-LG");
         // The state is worked out from the display id when the key is turned back into a face.
         EXPECT_EQ(face(*d).state, "display:UUID-LG");
       }},
      {"a display not offered",
       [](Edit& e) {
         auto f = faceAt("ipad-d1", "display", 0, 5);
         f.display = "UUID-LG";
         pageNamed(e.pages, "Meeting").modules.push_back(f);
       },
       kWidgets},
      {"timer and clock settings",
       [](Edit& e) {
         // Settings a widget cannot keep are dropped one by one and the widget itself is accepted.
         // The timer loses its length of 25, the clock an unknown zone and a length that only a
         // timer has, while the ai widget keeps its agent.
         auto t = faceAt("ipad-t", "timer", 0, 5);
         t.length = 25;
         t.start = "ask";
         auto c = faceAt("ipad-c", "clock", 1, 5, 2, 1);
         c.seconds = false;
         c.zone = "Mars/Base";
         c.length = 30;
         auto a = faceAt("ipad-a", "ai", 3, 5, 2, 1);
         a.agent = "codex";
         auto& desk = pageNamed(e.pages, "Desk");
         removeModule(desk, "agenda");
         removeModule(desk, "stats");
         desk.modules.insert(desk.modules.end(), {t, c, a});
       },
       "",
       [](const Layout& l) {
         auto t = find(l, "ipad-t");
         EXPECT_FALSE(t->length);
         EXPECT_FALSE(t->start);
         auto c = find(l, "ipad-c");
         EXPECT_FALSE(c->seconds);
         EXPECT_FALSE(c->zone);
         EXPECT_FALSE(c->length);
         EXPECT_EQ(find(l, "ipad-a")->agent, "codex");
       }},
  };
  for (const auto& c : cases) {
    Edit e;
    // Stays outside the try block: an exception thrown by the row's own setup then fails the test
    // instead of passing for a refusal.
    c.change(e);
    try {
      Layout l = mergeIPadLayout(starterDeck(), e.pages, e.favorites, e.offers);
      // A row that expects a refusal fails here when the merge returns, because its refusal text
      // is not empty.
      EXPECT_TRUE(c.refusal.empty()) << c.name << ": accepted";
      // An ASSERT inside a check leaves only that lambda, so the remaining rows still run.
      if (c.check) c.check(l);
      // The merged deck must also pass the validation of a Layout by itself.
      EXPECT_NO_THROW(l.validate()) << c.name;
    } catch (const DeckError& err) {
      // A row that expects acceptance lands in the else branch, where its empty refusal differs
      // from the message and the failure shows that message.
      if (c.refusal == "?")
        SUCCEED();
      else
        EXPECT_EQ(err.what(), c.refusal) << c.name;
    }
  }
}

// The limit is 10 pages or, for a deck that already has more, the number it has.
TEST(IPadEdits, PageCountAgainstALargerDeck) {
  Layout big;
  for (int i = 0; i < 11; ++i) big.pages.push_back(Page{"P" + std::to_string(i), {}, {}});
  auto faces = pageFaces(big.pages);
  EXPECT_NO_THROW(mergeIPadLayout(big, faces, std::nullopt, {}));  // may keep its 11 pages
  // The stored deck is down to 10 pages while the faces still hold 11, so the last face is now a
  // new page over the limit.
  big.pages.pop_back();
  try {
    mergeIPadLayout(big, faces, std::nullopt, {});
    ADD_FAILURE() << "11 pages over 10 accepted";
  } catch (const DeckError& e) {
    EXPECT_STREQ(e.what(), "a deck has at most 10 pages");
  }
}

// The largest "layout" line an iPad may send holds thousands of application keys and as
// many favorites naming them (in another normalization form): it is refused by the
// favorites limit. How fast is bench_deck's (the server answers nobody while it merges).
TEST(IPadEdits, ThousandsOfFavoritesAreRefusedByTheLimit) {
  constexpr int kKeys = 7000;
  std::vector<PageFace> pages = pageFaces(starterDeck().pages);
  std::vector<ModuleFace> favorites;
  for (int i = 0; i < kKeys; ++i) {
    // The id starts with é as one character, while the favorites below spell it as e and a
    // combining accent. They name the same keys only if ids are compared by canonical equivalence.
    ModuleFace key = faceAt("\u00E9" + std::to_string(i), "key", 0, 0);
    key.app = true;
    key.title = "Safari";
    // All keys share the cell 0,0. The expected message is still the one about favorites, so that
    // limit has to be reported before any overlap.
    pages.back().modules.push_back(key);
  }
  // Counts down, so the favorites name the keys in the opposite order to the page.
  for (int i = kKeys - 1; i >= 0; --i) favorites.push_back(faceAt("e\u0301" + std::to_string(i), "key", 0, 0));
  IPadOffers offers;
  // Lets each key pass as an app key; without the offer the new keys themselves would be refused.
  offers.apps = {"Safari"};
  try {
    mergeIPadLayout(starterDeck(), pages, favorites, offers);
    ADD_FAILURE() << "7000 favorites accepted";
  } catch (const DeckError& e) {
    EXPECT_STREQ(e.what(), "at most 48 favorites");
  }
}

// Values outside a widget's choices are dropped silently, not refused or rounded. For water 45 is
// kept, while 50 and 60 become absent; for a timer 30 and 180 are kept, while 0, 25 and 181 become
// absent. A length on a water widget is dropped even when it is a number such as 45.
TEST(IPadEdits, WidgetSettings) {
  struct Case {
    const char* type;
    std::optional<std::int64_t> every, length;
    std::optional<std::int64_t> keptEvery, keptLength;
  };
  const Case cases[] = {
      {"water", 60, {}, {}, {}}, {"water", 45, {}, 45, {}},   {"water", 50, {}, {}, {}},
      {"timer", {}, 25, {}, {}}, {"timer", {}, 0, {}, {}},    {"timer", {}, 181, {}, {}},
      {"timer", {}, 30, {}, 30}, {"timer", {}, 180, {}, 180}, {"water", {}, 45, {}, {}},
  };
  for (const auto& c : cases) {
    // One empty page is enough: the widget is then the first module of the first page.
    Layout deck;
    deck.pages.push_back(Page{"A", {}, {}});
    auto f = faceAt("ipad-w", c.type, 0, 0, 2, 1);
    f.every = c.every;
    f.length = c.length;
    auto merged = mergeIPadLayout(deck, {PageFace{"A", {f}, {}, {}}}, std::nullopt, {});
    const Module& m = merged.pages[0].modules[0];
    EXPECT_EQ(m.every, c.keptEvery) << c.type;
    EXPECT_EQ(m.length, c.keptLength) << c.type;
  }
  // Called directly: an absent value stays absent, and 120 comes back unchanged.
  EXPECT_EQ(normalizedWaterEvery(std::nullopt), std::nullopt);
  EXPECT_EQ(normalizedWaterEvery(120), 120);
}

}  // namespace

namespace {

// The iPad may send a name in decomposed form: it still claims its page and is the same
// name, not a rename, so folders keep their stored target (which still matches it) and a
// kept name is not checked again, however long.
TEST(IPadEdits, DecomposedNamesClaimTheirPage) {
  const std::string composed = "Caf\xC3\xA9";                          // é as one character
  const std::string decomposed = "Cafe\xCC\x81";                       // e and a combining accent
  const std::string longName = composed + " with a rather long name";  // 28 characters
  Module folder;
  folder.id = "f";
  folder.type = "folder";
  folder.title = "Café";
  folder.page = composed;
  Layout deck;
  deck.pages = {Page{"Home", {folder}, {}}, Page{composed, {}, std::vector<std::string>{"Music"}},
                Page{longName, {}, {}}};
  auto faces = pageFaces(deck.pages);
  faces[1].name = decomposed;
  // Leaves the apps unsaid, so finding Music after the merge proves that the decomposed name was
  // matched to the stored page.
  faces[1].apps.reset();
  faces[2].name = decomposed + " with a rather long name";
  // was and name are equal, so this is no rename either, and the 28 characters pass although a new
  // name may have only 24.
  faces[2].was = faces[2].name;
  Layout merged = mergeIPadLayout(deck, faces, std::nullopt, {});
  // The page takes the name in the form it was sent, while the folder keeps its composed spelling.
  EXPECT_EQ(merged.pages[1].name, decomposed);
  EXPECT_EQ(merged.pages[0].modules[0].page, composed);
  EXPECT_EQ(merged.pages[1].apps, (std::vector<std::string>{"Music"}));
  EXPECT_EQ(merged.pages[2].name, faces[2].name);

  // A real rename of the accented page still moves the folder along.
  faces = pageFaces(deck.pages);
  // was may be decomposed too: it still finds the composed page, and the folder that opens it is
  // moved to the new name.
  faces[1].was = decomposed;
  faces[1].name = "Bistro";
  merged = mergeIPadLayout(deck, faces, std::nullopt, {});
  EXPECT_EQ(merged.pages[0].modules[0].page, "Bistro");
}

}  // namespace
