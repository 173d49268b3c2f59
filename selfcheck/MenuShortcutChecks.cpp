#include <optional>
#include <string>
#include <vector>

#include "actions/MenuWalk.h"
#include "model/JsonCoding.h"
#include "platform/MenuTree.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {
namespace {

// The starter faces without the agenda widget, plus a menu key the iPad asks for at
// column 0, row 5 of the first page.
std::vector<PageFace> starterFacesWithMenuKey(const std::vector<std::string>& titles) {
  auto faces = ipad::starterFaces();
  check(!faces.empty());
  auto& modules = faces[0].modules;
  std::erase_if(modules, [](const ModuleFace& f) { return f.id == "agenda"; });
  auto key = ipad::faceAt("ipad-m", "key", 0, 5, 1, 1);
  key.title = "x";
  key.menu = titles;
  modules.push_back(key);
  return faces;
}

Layout menuDeck(std::optional<std::string> title, std::string value, std::optional<std::vector<std::string>> path) {
  Module m;
  m.id = "m";
  m.type = "key";
  m.title = std::move(title);
  Action action;
  action.type = "menu";
  action.value = std::move(value);
  action.path = std::move(path);
  m.action = action;
  Layout deck;
  deck.pages.push_back(Page{"P", {m}, std::nullopt});
  return deck;
}

}  // namespace

// Menu keys: the shortcut text offered with a menu item, which menu keys the iPad may
// add, and which menu actions a deck may hold.
KESTRUNE_SELFCHECK_GROUP(123, menuKeyChecks) {
  using actions::menuShortcutText;
  expectEqual(menuShortcutText("t", 0), std::optional<std::string>("⌘T"));
  expectEqual(menuShortcutText("N", 1), std::optional<std::string>("⇧⌘N"));
  expectEqual(menuShortcutText("F", 6), std::optional<std::string>("⌃⌥⌘F"));
  expectEqual(menuShortcutText("X", 8), std::optional<std::string>("X"));
  expectEqual(menuShortcutText(std::nullopt, 0), std::optional<std::string>());

  // The commands offered from a menu bar: the first menu counts like any other (a Linux
  // menu bar has no system menu), "Help" is left out but can still be pressed.
  using platform::MenuNode;
  bool aboutPressed = false;
  auto bar = MenuNode::menuBar({
      MenuNode::submenu("File", {MenuNode::command("New Tab", "t", 4 | 8), MenuNode::command("Close")}),
      MenuNode::submenu("Help", {MenuNode::command("About", std::nullopt, std::nullopt,
                                                   [&] {
                                                     aboutPressed = true;
                                                     return true;
                                                   })}),
  });
  const auto read = actions::readMenus(bar);
  expectEqual(read.entries, std::vector<MenuEntry>{{{"File", "New Tab"}, "⌃T"}, {{"File", "Close"}, std::nullopt}});
  check(!read.truncated);
  check(actions::pressMenuItem(bar, {"Help", "About"}) && aboutPressed);

  IPadOffers newTabOffer;
  newTabOffer.menus[{"Safari", "File", "New Tab"}] = "⌘T";
  auto merged = ipad::merge(starterDeck(), starterFacesWithMenuKey({"Safari", "File", "New Tab"}), newTabOffer);
  check(merged.has_value());
  auto menuKey = findModule("ipad-m", merged->pages);
  check(menuKey && menuKey->action);
  check(menuKey->action->type == "menu" && menuKey->action->value == "Safari");
  expectEqual(menuKey->action->path, std::optional<std::vector<std::string>>({"File", "New Tab"}));
  expectEqual(menuKey->title, std::optional<std::string>("New Tab"));
  expectEqual(menuKey->hint, std::optional<std::string>("⌘T"));

  check(!ipad::merge(starterDeck(), starterFacesWithMenuKey({"Safari", "File", "Close"}), newTabOffer));
  check(!ipad::merge(starterDeck(), starterFacesWithMenuKey({"Terminal", "File", "New Tab"}), newTabOffer));
  IPadOffers appOnly;
  appOnly.menus[{"Safari"}] = "";
  check(!ipad::merge(starterDeck(), starterFacesWithMenuKey({"Safari"}), appOnly));

  const Layout deck = menuDeck("New Tab", "Safari", std::vector<std::string>{"File", "New Tab"});
  deck.validate();

  // The iPad cannot re-point a menu key that exists: only place and size move.
  auto faces = pageFaces(deck.pages);
  faces[0].modules[0].menu = std::vector<std::string>{"Terminal", "Shell", "Kill"};
  faces[0].modules[0].title = "Kill";
  auto repointed = ipad::merge(deck, faces);
  check(repointed.has_value());
  auto kept = findModule("m", repointed->pages);
  check(kept && kept->action && kept->action->value == "Safari");
  expectEqual(kept->action->path, std::optional<std::vector<std::string>>({"File", "New Tab"}));
  expectEqual(kept->title, std::optional<std::string>("New Tab"));

  using Path = std::optional<std::vector<std::string>>;
  const std::vector<std::pair<std::string, Path>> refused = {
      {"Safari", std::vector<std::string>{}},
      {" ", std::vector<std::string>{"File"}},
      {"Safari", std::vector<std::string>{"File", ""}},
      {"Safari", std::nullopt},
  };
  for (const auto& entry : refused) expectThrows([&] { menuDeck(std::nullopt, entry.first, entry.second).validate(); });

  auto appJson = parseJson(R"({"type":"app","value":"Finder"})");
  check(appJson.has_value());
  try {
    check(!Action::fromJson(*appJson).path.has_value());
  } catch (const std::exception&) {
    // An action that does not decode has no path either.
  }
}

}  // namespace kestrune::selfcheck
