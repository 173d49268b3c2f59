/*
 * Checks the status menu as plain data, built from the number of clients, an optional deck error
 * and the number of permissions to allow. One test compares the full order of titles, the other
 * looks at commands, icons and shortcuts by position.
 */
#include "app/StatusMenu.h"

#include <gtest/gtest.h>

namespace kestrune::app {

namespace {
// Separators become "---", so their places are compared along with the titles.
std::vector<std::string> titles(const std::vector<StatusMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.separator ? "---" : i.title);
  return out;
}
}  // namespace

TEST(StatusMenu, ItemsFollowTheServersState) {
  using V = std::vector<std::string>;
  struct Case {
    std::size_t clients;
    std::optional<std::string> error;
    int perms;
    V expected;
  } cases[] = {
      {0, std::nullopt, 0,
       V{"0 iPads connected", "---", "Edit Deck…", "Pair an iPad…", "---", "Permissions…", "Settings…",
         "Quit Kestrune"}},
      {1, std::nullopt, 0,
       V{"1 iPad connected", "---", "Edit Deck…", "Pair an iPad…", "---", "Permissions…", "Settings…",
         "Quit Kestrune"}},
      {2, std::string("bad key at line 3"), 2,
       V{"2 iPads connected", "deck.json error: bad key at line 3", "---", "Edit Deck…", "Pair an iPad…", "---",
         "Permissions (2 to allow)…", "Settings…", "Quit Kestrune"}},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(statusMenuItems(c.clients, c.error, c.perms)), c.expected);
}

TEST(StatusMenu, StatusLinesAreDisabledAndCommandsHaveTheirKeys) {
  // The error adds a line at index 1 and moves the rest down by one: Permissions is at 6 here, but
  // at 5 in the last check, which has no error.
  auto items = statusMenuItems(1, std::string("x"), 3);
  EXPECT_EQ(items[0].command, StatusCommand::none);
  EXPECT_EQ(items[1].command, StatusCommand::none);
  EXPECT_EQ(items[1].icon, "dialog-warning");
  EXPECT_EQ(items[6].command, StatusCommand::permissions);
  EXPECT_EQ(items[6].icon, "dialog-warning");
  EXPECT_EQ(items[7].shortcut, "Ctrl+,");
  EXPECT_EQ(items[8].shortcut, "Ctrl+Q");
  EXPECT_EQ(items[8].command, StatusCommand::quit);
  EXPECT_EQ(statusMenuItems(0, std::nullopt, 0)[5].icon, "security-high");
}

}  // namespace kestrune::app
