/*
 * Checks how decks are turned into what is shown and sent: icons, hints, labels, faces, layout
 * codes, the deck message and lookups over pages. Each test builds small Modules, Actions and
 * Pages in memory, or takes the starter deck, hands them to free functions and compares the
 * results with exact literals. No deck file is read or written. Because the starter deck runs
 * through the same functions, a change to its modules can also break the strings expected here.
 */
#include <gtest/gtest.h>

#include "model/Deck.h"
#include "model/DeckFaces.h"
#include "model/DeckMessage.h"
#include "model/DeckQueries.h"
#include "model/Message.h"
#include "model/StarterDeck.h"

using namespace kestrune;

namespace {

// Sets neither w nor h. The clock in HintsAndFaces still comes out with an h of 1, so a test sets
// a size just where it wants another one.
Module mod(const char* id, const char* type, std::int64_t x, std::int64_t y,
           std::optional<Action> action = std::nullopt) {
  Module m;
  m.id = id;
  m.type = type;
  m.x = x;
  m.y = y;
  m.action = std::move(action);
  return m;
}

// The values go in by position, so a reordering of what Action takes would put them in the wrong
// place. Macro tests fill steps afterwards.
Action act(const char* type, const char* value) { return Action{type, value, {}, {}, {}}; }

TEST(DeckFaces, ActionIconTable) {
  struct Case {
    const char* type;
    const char* value;
    const char* icon;
  };
  // Matching is exact, capitals included: "Safari" has its own icon, "safari" falls back to the
  // plain app icon. Hotkeys and system actions that are not recognised fall back to "keyboard".
  // For "output:" and "folder:" the value carries a name after the colon.
  const Case cases[] = {
      {"app", "Safari", "globe"},
      {"app", "SomeApp", "app"},
      {"hotkey", "ctrl+cmd+q", "lock"},
      {"hotkey", "cmd+space", "search"},
      {"hotkey", "cmd+bogus", "keyboard"},
      {"media", "playpause", "play"},
      {"media", "next", "next"},
      {"sound", "pause", "keyboard"},
      {"volume", "40", "keyboard"},
      {"menu", "Finder", "finder"},
      {"system", "output:Headphones", "headphones"},
      {"system", "folder:downloads", "folder"},
      {"system", "sleep", "sleep"},
      {"system", "micmute", "mic"},
      {"system", "bogus", "keyboard"},
      {"url", "https://x", "globe"},
      {"shortcut", "Focus", "bolt"},
      {"macro", "", "macro"},
      {"app", "safari", "app"},
  };
  // All rows fail on this one line, so the streamed type and value are what tell them apart.
  for (const auto& c : cases) EXPECT_EQ(actionIcon(act(c.type, c.value)), c.icon) << c.type << " " << c.value;
}

TEST(DeckFaces, HintsAndFaces) {
  Action macro1 = act("macro", "");
  macro1.steps = std::vector<Action>{act("app", "Safari")};
  Action macro3 = act("macro", "");
  // The parentheses matter: this makes three copies of the action, to show the plural against the
  // single step of macro1.
  macro3.steps = std::vector<Action>(3, act("app", "Safari"));
  // The value names cmd before shift, yet the hint shows the shift sign first, so modifiers follow
  // a fixed order and not the typed one.
  EXPECT_EQ(actionHint(act("hotkey", "cmd+shift+4")), "\u21e7\u23184");
  EXPECT_EQ(actionHint(act("hotkey", "cmd+space")), "\u2318 Space");
  // A hotkey that can't be read gives no hint at all, which is different from the empty hint
  // stored further down.
  EXPECT_EQ(actionHint(act("hotkey", "cmd+bogus")), std::nullopt);
  EXPECT_EQ(actionHint(act("macro", "")), "0 steps");
  EXPECT_EQ(actionHint(macro1), "1 step");
  EXPECT_EQ(actionHint(macro3), "3 steps");
  EXPECT_EQ(actionHint(act("app", "Safari")), std::nullopt);

  // A bare widget: only geometry and app false.
  Module clock = mod("c", "clock", 1, 2);
  clock.w = 2;
  clock.zone = "Europe/London";
  // Comparing the whole text also shows that unset fields are left out and not written as null.
  EXPECT_EQ(face(clock).toJson().dump(),
            R"({"app":false,"h":1,"id":"c","type":"clock","w":2,"x":1,"y":2,"zone":"Europe/London"})");

  // Stored texts win, an empty stored hint included; a display gets its state and icon.
  Module key = mod("k", "key", 0, 0, act("app", "Safari"));
  key.hint = "";
  ModuleFace kf = face(key);
  EXPECT_EQ(kf.hint, "");
  EXPECT_EQ(kf.icon, "globe");
  EXPECT_EQ(kf.app, true);
  EXPECT_FALSE(kf.menu);
  Module display = mod("d", "display", 0, 0, act("system", "sleep"));
  // The state is "display:" followed by this id. The icon comes from the module type here, since
  // the sleep action alone would give "sleep".
  display.display = "42";
  ModuleFace df = face(display);
  EXPECT_EQ(df.state, "display:42");
  EXPECT_EQ(df.icon, "display");
  EXPECT_EQ(df.app, false);
  display.state = "mine";
  display.icon = "star";
  EXPECT_EQ(face(display).state, "mine");
  EXPECT_EQ(face(display).icon, "star");
}

TEST(DeckFaces, LayoutCodeSkipsFolderTargets) {
  Page a{"A", {mod("k1", "key", 0, 0)}, std::nullopt};
  Module folder = mod("f", "folder", 3, 0);
  folder.page = "A";
  Module widget = mod("w", "clock", 0, 1);
  widget.w = 3;
  widget.h = 2;
  Page b{"B", {folder, widget, mod("k2", "key", 7, 5)}, std::nullopt};
  Module folder2 = folder;
  folder2.id = "f2";
  Page c{"C", {folder2}, std::nullopt};
  // Page A is a folder's target, so B is the first page that counts. Its modules give x, y, w, h
  // and then k for a key or w for other types, the folder included. Page C adds nothing, although
  // no folder points to it.
  EXPECT_EQ(layoutCode({a, b, c}), "3,0,1,1,w;0,1,3,2,w;7,5,1,1,k");
  EXPECT_EQ(layoutCode({}), "");
  Module loop = mod("l", "folder", 0, 0);
  // The folder points to its own page, which makes that page a target and leaves none to list.
  loop.page = "L";
  EXPECT_EQ(layoutCode({Page{"L", {loop}, std::nullopt}}), "");
  EXPECT_EQ(layoutCode({Page{"E", {}, std::nullopt}}), "");
}

TEST(DeckFaces, PageFacesCarryNoWas) {
  Page p{"P", {mod("k", "key", 0, 0, act("hotkey", "cmd+c"))}, std::vector<std::string>{"Music"}};
  auto faces = pageFaces({p});
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].apps, p.apps);
  EXPECT_FALSE(faces[0].was);
  Message m("deck");
  m.pages = faces;
  auto text = encodeMessage(m);
  ASSERT_TRUE(text);
  // Looking in the raw text also catches a key written with a null value.
  EXPECT_EQ(text->find("\"was\""), std::string::npos);
  EXPECT_EQ(text->find("\"menu\""), std::string::npos);
  auto back = decodeMessage(*text);
  // Checked with ASSERT because the next line dereferences both.
  ASSERT_TRUE(back && back->pages);
  EXPECT_EQ(*back->pages, faces);
}

TEST(DeckFaces, StarterDeckWireForm) {
  // The preview lists the first page in stored order.
  EXPECT_EQ(layoutCode(starterDeck().pages),
            "0,0,3,2,w;3,0,3,2,w;6,0,2,2,w;0,2,1,1,k;1,2,1,1,k;2,2,1,1,k;3,2,1,1,k;4,2,4,1,w;"
            "0,3,1,1,k;1,3,1,1,k;2,3,1,1,k;3,3,1,1,k;4,3,2,2,w;6,3,2,2,w;0,4,1,1,k;1,4,1,1,k;"
            "2,4,1,1,k;3,4,1,1,k;0,5,4,1,w;4,5,4,1,w");

  Message starter = deckMessage(starterDeck(), 4, true);
  // All four optionals are dereferenced below, so a missing one has to end the test here.
  ASSERT_TRUE(starter.pages && starter.favorites && starter.favoriteDefaults && starter.features);
  EXPECT_EQ(starter.rev, 4);
  EXPECT_EQ(*starter.pages, pageFaces(starterDeck().pages));
  EXPECT_EQ(starter.favorites->size(), defaultFavorites().size());
  EXPECT_EQ(*starter.favorites, *starter.favoriteDefaults);
  EXPECT_EQ(*starter.features, (std::vector<std::string>{"pages", "templates", "todo", "badges", "perms"}));
  for (const auto& f : *starter.favorites) EXPECT_TRUE(f.app.has_value() && !f.menu);

  Layout own = starterDeck();
  // Favorites of the deck's own replace the list that is sent, while favoriteDefaults stay the
  // same as for the starter deck.
  own.favorites = std::vector<Module>{mod("fav", "key", 0, 0, act("app", "Notes"))};
  Message custom = deckMessage(own, 5, false);
  ASSERT_EQ(custom.favorites->size(), 1u);
  EXPECT_EQ((*custom.favorites)[0].icon, "note");
  EXPECT_EQ(*custom.favoriteDefaults, *starter.favoriteDefaults);
  EXPECT_EQ(custom.features->back(), "custom");
}

TEST(DeckQueries, Queries) {
  // An ai module without an agent counts as a match; naming another agent, as codex does, rules it
  // out.
  Module ai = mod("a", "ai", 0, 0);
  Module codex = ai;
  codex.agent = "codex";
  EXPECT_TRUE(usesClaudeAgent({Page{"P", {ai}, {}}}));
  EXPECT_FALSE(usesClaudeAgent({Page{"P", {codex}, {}}}));

  Page first{"A", {mod("x", "key", 0, 0), mod("clip", "clipboard", 1, 0)}, std::vector<std::string>{"Music"}};
  Page second{"B", {mod("x", "clock", 5, 5)}, std::vector<std::string>{"Music", "Spotify"}};
  // Both pages hold an "x". The first page in order wins, so the result is the key and not the
  // clock.
  EXPECT_EQ(findModule(std::string("x"), {first, second})->type, "key");
  EXPECT_FALSE(findModule(std::nullopt, {first}));
  EXPECT_FALSE(findModule(std::string("nope"), {first}));
  // An app listed on two pages goes to the later one: Music is on A and B and ends up with B.
  EXPECT_EQ(pagesByApp({first, second}), (std::map<std::string, std::string>{{"Music", "B"}, {"Spotify", "B"}}));
  EXPECT_TRUE(hasClipboardWidget({first}));
  EXPECT_FALSE(hasShortcutsWidget({first, second}));

  struct StateCase {
    std::optional<Action> action;
    std::optional<std::string> key;
  };
  // Some keys are renamed, as "mute" to "outputMute" and "micmute" to "mic", while an "output:"
  // value passes through whole. No action, or one without a state to follow, gives no key.
  const StateCase states[] = {
      {std::nullopt, std::nullopt},
      {act("media", "mute"), "outputMute"},
      {act("media", "playpause"), std::nullopt},
      {act("system", "micmute"), "mic"},
      {act("system", "darkmode"), "darkmode"},
      {act("system", "output:External"), "output:External"},
      {act("system", "sleep"), std::nullopt},
      {act("hotkey", "cmd+c"), std::nullopt},
  };
  for (const auto& s : states) EXPECT_EQ(actionStateKey(s.action), s.key);
}

TEST(DeckQueries, Labels) {
  struct Case {
    const char* type;
    const char* value;
    const char* label;
  };
  // An address with a scheme is cut down to its host, without user, port, path or query; text
  // without one stays as typed. The lock shortcut is known by its exact spelling, so the same keys
  // in another order get a plain "Press" label.
  const Case cases[] = {
      {"app", "Safari", "Open Safari"},           {"url", "https://user@github.com:443/x?y", "Open github.com"},
      {"url", "github.com", "github.com"},        {"url", "not a url", "not a url"},
      {"hotkey", "ctrl+cmd+q", "Lock Screen"},    {"hotkey", "cmd+ctrl+q", "Press \u2303\u2318Q"},
      {"hotkey", "cmd+bogus", "Press cmd+bogus"}, {"media", "playpause", "Play / Pause"},
      {"media", "unknownkey", "unknownkey"},      {"shortcut", "Focus", "Run \u201cFocus\u201d"},
      {"sound", "unmute", "Unmute sound"},        {"volume", "40", "Volume 40%"},
      {"system", "darkmode", "darkmode"},
  };
  for (const auto& c : cases) EXPECT_EQ(actionLabel(act(c.type, c.value)), c.label) << c.value;

  Action macro = act("macro", "");
  EXPECT_EQ(macroSummary(macro), "No steps yet");
  macro.steps = std::vector<Action>{act("app", "Safari")};
  EXPECT_EQ(macroSummary(macro), "1 step: Open Safari");
  macro.steps->push_back(act("shortcut", "Focus"));
  EXPECT_EQ(macroSummary(macro), "2 steps: Open Safari \u203a Run \u201cFocus\u201d");
}

}  // namespace
