/*
 * Tests how appIcon() turns an application's name into an icon through the desktop entries. The
 * tests make the widget application, hand the editor the desktop entry index as its source of
 * icons, and point XDG_DATA_HOME at a temporary folder before they write entries there. Hits and
 * misses both stay remembered for the rest of the process, so the tests use different names from
 * one another, and an entry has to be installed before the first lookup of its name.
 */
#include "editor/AppIcon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "platform/linux/DesktopEntryIndex.h"
#include "tests/TestSupport.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::editor {
namespace {

// Desktop entries in a private data folder; the process's own XDG_DATA_HOME comes back
// afterwards.
class DataHome {
 public:
  DataHome() {
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("XDG_DATA_HOME")) previous_ = old;
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  }
  // The body runs before the members are destroyed, so the variable stops naming the folder while
  // the folder object still exists.
  ~DataHome() {
    if (previous_)
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  void install(const std::string& id, const std::string& name, const std::string& icon) const {
    folder.write("applications/" + id + ".desktop",
                 "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=" + icon + "\n");
  }
  std::string iconFile(const std::string& file) const {
    const auto path = folder.path() / file;
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // QImage::save picks the format from the suffix, so the file name needs one such as .png.
    image.save(QString::fromStdString(path.string()));
    return path.string();
  }

  testing::TempFolder folder;

 private:
  std::optional<std::string> previous_;
};

TEST(AppIcon, FoundThroughTheDesktopEntryAndRemembered) {
  testing::widgetApp();
  // Icons from the desktop's index of its entries, as the program has them.
  kestrune::editor::setAppIconNames(kestrune::platform::desktopEntryIcons);
  DataHome home;
  home.install("probe-found", "Kestrune Icon Probe", home.iconFile("probe.png"));
  const auto icon = appIcon("Kestrune Icon Probe");
  ASSERT_TRUE(icon.has_value());
  // The 32 by 32 image comes back scaled to 16 by 16, so pixel 8, 8 lies in the middle, away from
  // the edges.
  EXPECT_EQ(icon->pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_TRUE(appIcon("probe-found").has_value()) << "the desktop file id names it too";

  // Once found, the answer stays even when the entry goes.
  std::filesystem::remove_all(home.folder.path() / "applications");
  EXPECT_TRUE(appIcon("Kestrune Icon Probe").has_value());
}

TEST(AppIcon, MissesAreRememberedUntilTheProgramRestarts) {
  testing::widgetApp();
  // Icons from the desktop's index of its entries, as the program has them.
  kestrune::editor::setAppIconNames(kestrune::platform::desktopEntryIcons);
  DataHome home;
  // This lookup does more than check the start: it records the miss that the second lookup must
  // still return once the entry exists.
  EXPECT_FALSE(appIcon("Kestrune Late Probe").has_value());
  home.install("probe-late", "Kestrune Late Probe", home.iconFile("late.png"));
  EXPECT_FALSE(appIcon("Kestrune Late Probe").has_value());
}

TEST(AppIcon, EntriesWithoutAUsableIconGiveNone) {
  testing::widgetApp();
  // Icons from the desktop's index of its entries, as the program has them.
  kestrune::editor::setAppIconNames(kestrune::platform::desktopEntryIcons);
  DataHome home;
  // The suffix promises a PNG but the content does not decode, which tells a broken file from an
  // absent one.
  home.folder.write("not-an-image.png", "plain text");
  home.install("probe-none", "Kestrune No Icon", "");
  home.install("probe-missing", "Kestrune Missing File", (home.folder.path() / "absent.png").string());
  home.install("probe-broken", "Kestrune Broken File", (home.folder.path() / "not-an-image.png").string());
  home.install("probe-theme", "Kestrune Unknown Theme Icon", "kestrune-no-such-themed-icon");
  home.install("probe-relative", "Kestrune Relative Path", "icons/../probe.png");
  // The last name has no entry at all. Preloading must leave these names without an icon, as the
  // lookups below confirm.
  preloadAppIcons({"Kestrune No Icon", "Kestrune Missing File", "Kestrune Broken File", "Kestrune Unknown Theme Icon",
                   "Kestrune Relative Path", "Kestrune Not Installed"});
  for (const auto* name : {"Kestrune No Icon", "Kestrune Missing File", "Kestrune Broken File",
                           "Kestrune Unknown Theme Icon", "Kestrune Relative Path", "Kestrune Not Installed"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(appIcon(name).has_value());
  }
}

}  // namespace
}  // namespace kestrune::editor
