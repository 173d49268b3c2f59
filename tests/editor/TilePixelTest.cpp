// Pixel probes of the canvas as it draws: each probe sits where only one thing paints,
// away from glyphs, labels and anti-aliased edges.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <cstdlib>
#include <memory>

#include "editor/AppIcon.h"
#include "editor/GridView.h"
#include "editor/LibraryPayload.h"
#include "editor/ThemeColor.h"
#include "editor/TilePainter.h"
#include "platform/linux/DesktopEntryIndex.h"
#include "tests/TestSupport.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::editor {
namespace {

using testing::describe;
using testing::moduleAt;
using testing::near;

// An installed application with an icon file of its own, in a private data folder.
class InstalledApp {
 public:
  explicit InstalledApp(const std::string& name) {
    const auto icon = folder_.path() / "probe.png";
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(QColor(220, 20, 20));
    red.save(QString::fromStdString(icon.string()));
    folder_.write("applications/kestrune-probe.desktop",
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=" + icon.string() + "\n");
    if (const char* old = std::getenv("XDG_DATA_HOME")) previous_ = old;
    setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
  }
  ~InstalledApp() {
    if (previous_)
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

 private:
  testing::TempFolder folder_;
  std::optional<std::string> previous_;
};

Module appKey(std::string id, std::int64_t x, std::string app) {
  Module m = moduleAt(std::move(id), "key", x, 0);
  m.action = Action{"app", std::move(app), {}, {}, {}};
  return m;
}

class TilePixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::widgetApp();
    // Icons from the desktop's index of its entries, as the program has them.
    kestrune::editor::setAppIconNames(kestrune::platform::desktopEntryIcons);
    view.resize(800, 450);  // cell 75 from x = 100; tiles 69 wide from 3 points in
  }
  QImage picture() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  void setModules(std::vector<Module> modules) {
    Page page;
    page.name = "P";
    page.modules = std::move(modules);
    view.page = page;
  }
  testing::WidgetApp app;
  GridView view;
};

TEST_F(TilePixelTest, EmptyCellsWidgetTilesAndKeyTilesInTheThemeColours) {
  const std::string app = "Kestrune Probe App One";
  InstalledApp installed(app);
  Module plain = moduleAt("plain", "key", 3, 0);
  plain.action = Action{"media", "playpause", {}, {}, {}};
  setModules({moduleAt("clock", "clock", 1, 0, 2, 1), plain, appKey("app", 4, app),
              appKey("missing", 5, "Kestrune No Such App")});
  const QImage image = picture();

  // An empty cell's middle, and the gap between cells, which shows the window.
  EXPECT_TRUE(near(image.pixel(100 + 7 * 75 + 37, 5 * 75 + 37), Theme::emptyCell, 0))
      << describe(image.pixel(100 + 7 * 75 + 37, 5 * 75 + 37));
  EXPECT_TRUE(near(image.pixel(100 + 7 * 75 + 1, 5 * 75 + 37), Theme::window, 0));
  EXPECT_TRUE(near(image.pixel(50, 200), Theme::window, 0)) << "the margin beside the grid";

  // The clock's widget tile, in its bottom-right corner away from the face.
  EXPECT_TRUE(near(image.pixel(100 + 3 * 75 - 12, 75 - 12), Theme::widget, 0))
      << describe(image.pixel(100 + 3 * 75 - 12, 75 - 12));

  // Key tiles halfway down, at their right edge: the middle of the gradient.
  auto middle = [](const Rgba& top, const Rgba& bottom) {
    return Rgba{static_cast<std::uint8_t>((top.red + bottom.red) / 2),
                static_cast<std::uint8_t>((top.green + bottom.green) / 2),
                static_cast<std::uint8_t>((top.blue + bottom.blue) / 2)};
  };
  const auto probe = [&](int column) { return image.pixel(100 + column * 75 + 75 - 10, 37); };
  EXPECT_TRUE(near(probe(3), middle(Theme::keyTop, Theme::keyBottom))) << describe(probe(3));
  EXPECT_TRUE(near(probe(4), middle(Theme::appKeyTop, Theme::appKeyBottom))) << describe(probe(4));
  EXPECT_TRUE(near(probe(5), middle(Theme::keyTop, Theme::keyBottom))) << "not installed: the plain key";
  // The gradient runs from top to bottom.
  EXPECT_TRUE(near(image.pixel(100 + 4 * 75 + 65, 6), Theme::appKeyTop, 3)) << describe(image.pixel(465, 6));
  EXPECT_TRUE(near(image.pixel(100 + 4 * 75 + 65, 69), Theme::appKeyBottom, 3)) << describe(image.pixel(465, 69));

  // The application's own icon sits in the icon square (15 in from the cell, side 24.8).
  const QRgb icon = image.pixel(100 + 4 * 75 + 15 + 12, 15 + 12);
  EXPECT_TRUE(near(icon, Rgba{220, 20, 20}, 4)) << describe(icon);
  // The missing one shows its glyph in the text colour instead ("app": a rounded square
  // whose left side is at 4/24 of the square).
  bool glyphInk = false;
  for (int x = 100 + 5 * 75 + 15; x < 100 + 5 * 75 + 25; ++x)
    glyphInk |= near(image.pixel(x, 15 + 12), Theme::text, 30);
  EXPECT_TRUE(glyphInk);
}

TEST_F(TilePixelTest, AFolderPageShowsTheDashedBackCell) {
  setModules({moduleAt("k", "key", 1, 0)});
  view.folderPage = true;
  const QImage image = picture();
  // Inside the Back cell: no slot fill, the window shows through.
  EXPECT_TRUE(near(image.pixel(110, 60), Theme::window, 0)) << describe(image.pixel(110, 60));
  // The "back" chevron's point, (8, 12) of its 27.6-point glyph square at (123.7, 23.7).
  EXPECT_TRUE(near(image.pixel(132, 37), Theme::muted, 3)) << describe(image.pixel(132, 37));
  // The outline is dashed: along its left side some pixels carry the hairline, some not.
  int inked = 0, bare = 0;
  for (int y = 20; y < 56; ++y) (near(image.pixel(103, y), Theme::window, 1) ? bare : inked)++;
  EXPECT_GT(inked, 8);
  EXPECT_GT(bare, 8);

  view.folderPage = false;
  EXPECT_TRUE(near(picture().pixel(110, 60), Theme::emptyCell, 0)) << "an ordinary page has an empty slot there";
}

TEST_F(TilePixelTest, SelectionRingAndHandleOnlyOnTheSelectedModule) {
  setModules({moduleAt("a", "key", 1, 1), moduleAt("b", "key", 3, 1)});
  view.selectedId = "a";
  const QImage image = picture();
  const QColor accent = systemAccentColor();
  const Rgba accentBytes{static_cast<std::uint8_t>(accent.red()), static_cast<std::uint8_t>(accent.green()),
                         static_cast<std::uint8_t>(accent.blue())};
  // The handle: 8 by 8, 6 points in from the bottom-right corner of the cell.
  EXPECT_TRUE(near(image.pixel(100 + 2 * 75 - 10, 2 * 75 - 10), accentBytes, 2)) << describe(image.pixel(240, 140));
  EXPECT_FALSE(near(image.pixel(100 + 4 * 75 - 10, 2 * 75 - 10), accentBytes, 20));
  // The ring, 1.5 outside the tile's left edge.
  EXPECT_TRUE(near(image.pixel(100 + 75 + 1, 75 + 37), accentBytes, 40)) << describe(image.pixel(176, 112));
  EXPECT_FALSE(near(image.pixel(100 + 3 * 75 + 1, 75 + 37), accentBytes, 40));
}

TEST_F(TilePixelTest, DropTargetAndPreviewAreDrawnInTheAccentColour) {
  setModules({moduleAt("k", "key", 0, 0)});
  std::unique_ptr<QMimeData> data(libraryMimeData({{"type", "key"}}));
  QDragEnterEvent enter(QPoint(100 + 6 * 75 + 37, 4 * 75 + 37), Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
  QApplication::sendEvent(&view, &enter);
  const QImage image = picture();
  const QRgb inside = image.pixel(100 + 6 * 75 + 37, 4 * 75 + 37);
  // 20 % accent over the empty slot: no longer the slot colour.
  EXPECT_FALSE(near(inside, Theme::emptyCell, 3)) << describe(inside);
}

}  // namespace
}  // namespace kestrune::editor
