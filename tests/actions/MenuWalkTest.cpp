/*
 * Checks how a menu bar is read into a flat list of title paths with shortcut texts, and how such
 * a path is followed back to press its item. The bars are trees of MenuNode values, where a
 * command may carry a callback that notes the press and answers whether it worked. Reading and
 * pressing have to agree on titles, since a path that was read is what later comes back to be
 * pressed.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/MenuWalk.h"

using namespace kestrune::actions;
using kestrune::MenuEntry;
using Path = std::vector<std::string>;

namespace {

TEST(MenuWalk, ShortcutText) {
  struct Case {
    std::optional<std::string> character;
    std::optional<std::int64_t> bits;
    std::optional<std::string> expected;
  };
  // The bits add up: 1 adds ⇧, 2 and 4 together add ⌃⌥, and 8 takes away the ⌘ that is otherwise
  // there. So 6 gives ⌃⌥⌘ and 15 gives ⌃⌥⇧ without ⌘. Missing bits count as 0, the letter is shown
  // as a capital, and without a character there is no text.
  const std::vector<Case> cases = {
      {"t", 0, "⌘T"},
      {"N", 1, "⇧⌘N"},
      {"F", 6, "⌃⌥⌘F"},
      {"X", 8, "X"},
      {"n", std::nullopt, "⌘N"},
      {"k", 15, "⌃⌥⇧K"},
      {"é", 0, "⌘É"},
      {std::nullopt, 0, std::nullopt},
      {"", 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menuShortcutText(c.character, c.bits), c.expected)
        << c.character.value_or("(none)") << " " << c.bits.value_or(-1);
  }
}

// Nested submenus below "Deep": depth 1 is the Deep menu itself.
MenuElementPtr nested(int levels, const std::string& leaf) {
  MenuElementPtr node = MenuNode::command(leaf);
  // Built from the inside out, so that L1 ends up outermost: nested(2, "Three") is L1, then L2,
  // then Three.
  for (int i = levels; i >= 1; --i) node = MenuNode::submenu("L" + std::to_string(i), {node});
  return node;
}

MenuElementPtr sampleBar() {
  return MenuNode::menuBar({
      // The first menu is an ordinary one: nothing stands for a system menu.
      MenuNode::submenu("Game", {MenuNode::command("About", "a", 0)}),
      MenuNode::submenu("File",
                        {
                            MenuNode::command("New", "n", 1),
                            MenuNode::command(""),
                            MenuNode::command(std::nullopt, "q", 0),
                            MenuNode::command("Close", "w", 0),
                            // An empty submenu is no submenu: the item counts as a command.
                            MenuNode::submenu("Open Recent", {}),
                        }),
      MenuNode::submenu("", {MenuNode::command("Hidden")}),
      MenuNode::submenu("Help", {MenuNode::command("Search", "?", 0)}),
      MenuNode::command("Empty"),
      MenuNode::submenu("Deep", {nested(2, "Three"), nested(3, "Four"), MenuNode::command("Top", "x", 8)}),
  });
}

TEST(MenuWalk, ReadListsCommandsInMenuOrder) {
  auto read = readMenus(sampleBar());
  // Items without a title, the menu with an empty title and Empty, which sits in the bar without a
  // menu, give no entry. Three has a path of four titles and is listed; Four would need five and
  // is left out.
  const std::vector<MenuEntry> expected = {
      {{"Game", "About"}, "⌘A"},
      {{"File", "New"}, "⇧⌘N"},
      {{"File", "Close"}, "⌘W"},
      {{"File", "Open Recent"}, std::nullopt},
      {{"Deep", "L1", "L2", "Three"}, std::nullopt},
      {{"Deep", "Top"}, "X"},
  };
  EXPECT_EQ(read.entries, expected);
  // Leaving out the item that lies too deep does not count as truncation; the flag belongs to the
  // limit on the number of entries.
  EXPECT_FALSE(read.truncated);
  EXPECT_TRUE(readMenus(nullptr).entries.empty());
}

TEST(MenuWalk, ReadStopsAtTheLimit) {
  struct Case {
    std::vector<int> menuSizes;
    std::size_t entries;
    bool truncated;
  };
  // The limit is 400 entries over the whole bar, not for one menu. Exactly 400 is not truncated,
  // whether from one menu or as 399 and 1; with 399, 2 and 5 the second menu gives one entry and
  // its next one sets the flag.
  const std::vector<Case> cases = {
      {{450}, 400, true},
      {{400}, 400, false},
      {{399, 1}, 400, false},
      {{399, 2, 5}, 400, true},
  };
  for (const auto& c : cases) {
    std::vector<MenuElementPtr> menus;
    for (std::size_t m = 0; m < c.menuSizes.size(); ++m) {
      std::vector<MenuElementPtr> items;
      for (int i = 0; i < c.menuSizes[m]; ++i) items.push_back(MenuNode::command("c" + std::to_string(i)));
      menus.push_back(MenuNode::submenu("M" + std::to_string(m), items));
    }
    auto read = readMenus(MenuNode::menuBar(menus));
    EXPECT_EQ(read.entries.size(), c.entries) << c.menuSizes.size();
    EXPECT_EQ(read.truncated, c.truncated) << c.menuSizes.size();
  }
}

TEST(MenuWalk, PressFollowsTheTitlePath) {
  std::vector<std::string> pressed;
  auto record = [&](std::string name, bool ok) {
    // The name is copied, because the argument is gone by the time the item is pressed; pressed is
    // taken by reference, so the test sees the note.
    return [&pressed, name, ok] {
      pressed.push_back(name);
      return ok;
    };
  };
  auto bar = MenuNode::menuBar({
      MenuNode::submenu("Help", {MenuNode::command("About", std::nullopt, std::nullopt, record("about", true))}),
      MenuNode::submenu("File", {MenuNode::command("New", "n", 0, record("new", true)),
                                 MenuNode::command("Stuck", std::nullopt, std::nullopt, record("stuck", false)),
                                 MenuNode::submenu("Export", {MenuNode::command("PDF", std::nullopt, std::nullopt,
                                                                                record("pdf", true))})}),
  });
  struct Case {
    Path path;
    bool result;
    std::vector<std::string> pressed;
  };
  // The result is the item's own answer, so Stuck is pressed and still gives false. Titles must
  // match in case, and a path that is empty or goes on past a command presses nothing.
  const std::vector<Case> cases = {
      {{"Help", "About"}, true, {"about"}},
      {{"File", "New"}, true, {"new"}},
      {{"File", "Export", "PDF"}, true, {"pdf"}},
      {{"File", "Stuck"}, false, {"stuck"}},
      {{"File", "new"}, false, {}},
      {{"File", "New", "More"}, false, {}},
      {{"Edit", "Copy"}, false, {}},
      {{}, false, {}},
  };
  for (const auto& c : cases) {
    // The bar and its callbacks serve all the cases, so the notes of the last one have to go
    // first.
    pressed.clear();
    EXPECT_EQ(pressMenuItem(bar, c.path), c.result) << c.path.size();
    EXPECT_EQ(pressed, c.pressed) << c.path.size();
  }
  EXPECT_FALSE(pressMenuItem(nullptr, {"File", "New"}));
}

// Another application names its menus: a title of any length is read cut, and the cut
// title the iPad sends back presses the item.
TEST(MenuWalk, HugeTitlesAreCutAndPressAsRead) {
  bool pressed = false;
  const std::string huge(2'000'000, 'h');
  auto bar = MenuNode::menuBar({MenuNode::submenu(
      "File", {MenuNode::command(huge, std::nullopt, std::nullopt, [&] { return pressed = true; })})});
  auto read = readMenus(bar);
  ASSERT_EQ(read.entries.size(), 1u);
  EXPECT_EQ(read.entries[0].path, (Path{"File", std::string(200, 'h')}));
  // The path holds 200 characters and the item's title two million, so pressing has to cut the
  // title the same way before it compares.
  EXPECT_TRUE(pressMenuItem(bar, read.entries[0].path));
  EXPECT_TRUE(pressed);
}

}  // namespace
