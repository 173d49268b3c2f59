// The pure rules behind the shortcuts widget: which presses go ahead and how the
// favorites appear as a list.
#include <gtest/gtest.h>

#include "server/MenuOffers.h"

namespace kestrune {
namespace {

using Path = std::vector<std::string>;

// The path is in the allowed set in all four rows, so a refusal comes from what is in front.
// Favorites passes when the front app counts as a file manager, even with no front name known, and
// fails for "Files" once that flag is false. The flag does not help another app: Safari stays
// refused while Mail is in front.
TEST(MenuOffersTest, FavoritesPressesNeedTheFileManagerInFront) {
  const std::set<Path> paths = {{"finder", "Finder"}};
  struct Case {
    std::optional<std::string> front;
    std::string app;
    bool fileManager;
    bool allowed;
  } cases[] = {
      {"Files", "Favorites", true, true},
      {std::nullopt, "Favorites", true, true},
      {"Files", "Favorites", false, false},
      {"Mail", "Safari", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortcutPressAllowed(c.app, paths, c.front, c.app, {"finder", "Finder"}, c.fileManager), c.allowed)
        << c.app << " front " << c.front.value_or("-");
  }
}

// The first module has no title, so its id stands in and the path ends in "files" twice. The
// detail text comes from the action: a plain word for an app, key symbols for a hotkey, with shift
// put before command although "cmd+shift+4" names them the other way round.
TEST(MenuOffersTest, FavoritesBecomeEntriesByIdAndTitle) {
  Module app;
  app.id = "files";
  app.type = "key";
  app.action = Action{"app", "Files", std::nullopt, std::nullopt, std::nullopt};
  Module hotkey;
  hotkey.id = "shot";
  hotkey.type = "key";
  hotkey.title = "Shot";
  hotkey.action = Action{"hotkey", "cmd+shift+4", std::nullopt, std::nullopt, std::nullopt};
  Module bare;
  bare.id = "none";
  bare.type = "key";
  bare.title = "Nothing";
  auto entries = favoriteMenuEntries({app, hotkey, bare});
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (MenuEntry{{"files", "files"}, "App"}));
  EXPECT_EQ(entries[1], (MenuEntry{{"shot", "Shot"}, "⇧⌘4"}));
  EXPECT_EQ(entries[2], (MenuEntry{{"none", "Nothing"}, std::nullopt}));
}

// TextEditor shares its prefix with Nautilus and is still refused, so a vendor prefix is not
// enough.
TEST(MenuOffersTest, FileManagersAreKnownByTheirDesktopId) {
  struct Case {
    std::optional<std::string> id;
    bool fileManager;
  } cases[] = {{"org.gnome.Nautilus", true},
               {"thunar", true},
               {"org.kde.dolphin", true},
               {"org.gnome.TextEditor", false},
               {std::nullopt, false}};
  for (const auto& c : cases) {
    platform::RunningApp app;
    app.bundleId = c.id;
    EXPECT_EQ(isFileManager(app), c.fileManager) << c.id.value_or("-");
  }
}

}  // namespace
}  // namespace kestrune
