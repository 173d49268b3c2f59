/*
 * Draws widget faces into images and judges them by their pixels. Some tests paint one face or bar
 * straight onto a plain canvas, while the last two put a page into a GridView and grab what it
 * shows. In both cases pixels that differ from the known background are counted in chosen areas,
 * so the tests notice missing or stray paint without fixing the exact look. Where two settings
 * must mean the same thing, whole images are compared instead.
 */
#include "editor/FacePainter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <cstdlib>

#include "editor/GridView.h"
#include "editor/ThemeColor.h"
#include "editor/TilePainter.h"
#include "model/StarterDeck.h"
#include "model/Vocabulary.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::editor {
namespace {

using testing::describe;
using testing::moduleAt;
using testing::near;

// The canvas is opaque and filled with one known colour, which paintedIn later takes as the
// background to compare with.
QImage canvas(int w, int h, const Rgba& fill) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(themeColor(fill));
  return image;
}

// Pixels of the area that are no longer the background colour.
int paintedIn(const QImage& image, const QRectF& area, const Rgba& background) {
  // toAlignedRect rounds outwards to whole pixels, and the intersection keeps pixel() inside the
  // image when an area reaches past its edge.
  const QRect r = area.toAlignedRect().intersected(image.rect());
  int count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!near(image.pixel(x, y), background, 0)) ++count;
  return count;
}

// The canvas is larger than the faces the tests ask for, so paint that strays outside rect lands
// on it and can be counted.
QImage face(const Module& m, const QRectF& rect, int w = 400, int h = 240) {
  QImage image = canvas(w, h, Theme::widget);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  drawFace(p, m, rect);
  return image;
}

TEST(FacePainter, EveryWidgetFaceDrawsAHeaderAndASample) {
  // Qt needs an application object before text is painted or a widget is created, so this call
  // comes ahead of both.
  testing::widgetApp();
  for (const auto& type : {"clock", "weather", "calendar", "volume", "stats", "timer", "water", "ai", "nowplaying",
                           "shortcuts", "displays", "clipboard", "motto", "todo", "messages", "mail", "reminders"}) {
    SCOPED_TRACE(type);
    // A tile of four by two cells of 90 points: the face is 336 by 160.
    const QRectF rect(12, 10, 336, 160);
    // Four by two cells of 90 make 360 by 180; insets of 12 at the sides and 10 at top and bottom
    // leave 336 by 160.
    const QImage image = face(moduleAt("w", type, 0, 0), rect);
    // The header takes 14 points from y = 10, then 2 points stay free, and the body runs from 26
    // to 170. The last area starts at 175, a little below the face's lower edge.
    EXPECT_GT(paintedIn(image, QRectF(12, 10, 336, 14), Theme::widget), 20) << "header";
    EXPECT_GT(paintedIn(image, QRectF(12, 26, 336, 144), Theme::widget), 60) << "body";
    EXPECT_EQ(paintedIn(image, QRectF(0, 175, 400, 65), Theme::widget), 0) << "nothing below the face";
  }
}

TEST(FacePainter, AnUnknownTypeShowsItsNameAndAnEmptyBody) {
  testing::widgetApp();
  const QImage unknown = face(moduleAt("w", "sundial", 0, 0), QRectF(12, 10, 336, 160));
  EXPECT_GT(paintedIn(unknown, QRectF(12, 10, 336, 14), Theme::widget), 20);
  // This area spans the canvas's full width from y = 26 down to 240, so paint beside or below the
  // face would count as well.
  EXPECT_EQ(paintedIn(unknown, QRectF(0, 26, 400, 214), Theme::widget), 0);
  // The header is the type text itself, so it differs from a known type's name.
  const QImage clock = face(moduleAt("w", "clock", 0, 0), QRectF(12, 10, 336, 160));
  // The top 26 rows hold the header but none of the body, so the difference has to come from the
  // header text.
  EXPECT_NE(unknown.copy(0, 0, 400, 26), clock.copy(0, 0, 400, 26));
}

TEST(FacePainter, TimerAndWaterFacesUseTheirDefaults) {
  testing::widgetApp();
  const QRectF rect(12, 10, 300, 100);  // wide enough for the whole water line at 24 points
  Module timer = moduleAt("t", "timer", 0, 0);
  // No length is set here. The picture serves as the reference: a length of 25 must match it
  // exactly and a length of 5 must not.
  const QImage absent = face(timer, rect);
  timer.length = 25;
  EXPECT_EQ(face(timer, rect), absent) << "no length reads 25:00";
  timer.length = 5;
  EXPECT_NE(face(timer, rect), absent);

  Module water = moduleAt("w", "water", 0, 0);
  const QImage hourly = face(water, rect);
  // An hourly reminder is the default, so 60 gives the same picture as no value, while 45 changes
  // it.
  water.every = 60;
  EXPECT_EQ(face(water, rect), hourly);
  water.every = 45;
  EXPECT_NE(face(water, rect), hourly);
}

TEST(FacePainter, RowsThatDoNotFitAreLeftOutWhole) {
  testing::widgetApp();
  struct Case {
    const char* type;
    qreal rowHeight;  // the body height a first row needs
  };
  for (const auto& c : {Case{"todo", 20}, Case{"clipboard", 22}}) {
    SCOPED_TRACE(c.type);
    const Module m = moduleAt("w", c.type, 0, 0);
    const QImage tooLow = face(m, QRectF(12, 10, 200, 16 + c.rowHeight - 1));
    EXPECT_EQ(paintedIn(tooLow, QRectF(0, 26, 400, 214), Theme::widget), 0);
    const QImage fits = face(m, QRectF(12, 10, 200, 16 + c.rowHeight));
    EXPECT_GT(paintedIn(fits, QRectF(0, 26, 400, 214), Theme::widget), 20);
  }
}

TEST(FacePainter, BarsFillTheirFractionAndNeverLessThanADot) {
  testing::widgetApp();
  const Rgba track{5, 6, 6};
  // The bar is 200 wide on a canvas of 320, which leaves room to see a fill that runs past the
  // track.
  auto bar = [](double fraction) {
    QImage image = canvas(320, 20, Theme::widget);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBar(p, QRectF(0, 0, 200, 20), fraction);
    return image;
  };
  const QImage empty = bar(0);
  // At fraction 0 a dot of the fill remains. One as wide as the bar's height of 20 covers x = 10
  // and ends before x = 30, where the track shows.
  EXPECT_TRUE(near(empty.pixel(10, 10), Theme::accent, 0)) << describe(empty.pixel(10, 10));
  EXPECT_TRUE(near(empty.pixel(30, 10), track, 0)) << describe(empty.pixel(30, 10));
  const QImage half = bar(0.5);
  // Half of 200 ends at x = 100. The samples sit 15 points to either side, clear of the fill's
  // end.
  EXPECT_TRUE(near(half.pixel(85, 10), Theme::accent, 0));
  EXPECT_TRUE(near(half.pixel(115, 10), track, 0));
  // 1.5 times 200 is 300, so x = 250 lies in the fill although the track ends at 200.
  const QImage over = bar(1.5);  // not clamped: the fill runs past the track
  EXPECT_TRUE(near(over.pixel(250, 10), Theme::accent, 0));
  // A full bar ends at 200, so the same pixel shows bare canvas here. This proves that the colour
  // at 250 above came from the overrun.
  EXPECT_TRUE(near(bar(1).pixel(250, 10), Theme::widget, 0));
}

// Every widget at its smallest size on one canvas, as a user first drops it.
TEST(FacePainter, EveryFaceShowsItsSampleAtItsSmallestSize) {
  testing::widgetApp();
  const std::vector<Module> widgets = {moduleAt("clock", "clock", 0, 0, 2, 1),
                                       moduleAt("nowplaying", "nowplaying", 2, 0, 2, 1),
                                       moduleAt("volume", "volume", 4, 0, 2, 1),
                                       moduleAt("stats", "stats", 6, 0, 2, 1),
                                       moduleAt("water", "water", 0, 1, 2, 1),
                                       moduleAt("calendar", "calendar", 2, 1, 2, 1),
                                       moduleAt("ai", "ai", 4, 1, 2, 1),
                                       moduleAt("motto", "motto", 6, 1, 2, 1),
                                       moduleAt("todo", "todo", 0, 2, 2, 1),
                                       moduleAt("timer", "timer", 2, 2),
                                       moduleAt("weather", "weather", 3, 2),
                                       moduleAt("displays", "displays", 4, 2),
                                       moduleAt("messages", "messages", 5, 2),
                                       moduleAt("mail", "mail", 6, 2),
                                       moduleAt("reminders", "reminders", 7, 2),
                                       moduleAt("shortcuts", "shortcuts", 0, 3, 2, 2),
                                       moduleAt("clipboard", "clipboard", 2, 3, 2, 2)};
  for (const auto& m : widgets) {
    // The sizes typed in the list must equal the minimum sizes in the model's table. If a minimum
    // changes there, this fails and the layout above has to be redone.
    const auto size = moduleSize(m.type);
    ASSERT_TRUE(size) << m.type;
    EXPECT_TRUE(m.w == size->minW && m.h == size->minH) << m.type;
  }
  GridView view;
  view.resize(800, 450);  // cell 75, the editor's usual scale
  Page page;
  page.name = "Faces";
  page.modules = widgets;
  // The page is set before grab(), which renders the view as it stands at that moment.
  view.page = page;
  const QImage image = view.grab().toImage();
  for (const auto& m : widgets) {
    SCOPED_TRACE(m.type);
    // The tile less 12 points at the sides and 10 at top and bottom is the face, the same insets
    // as in the tests that call drawFace directly.
    const QRectF f = tileRect(m, view.gridGeometry()).adjusted(12, 10, -12, -10);
    // Skipping the first 16 points leaves the header out, so a face that shows its title but no
    // sample fails.
    EXPECT_GT(paintedIn(image, QRectF(f.left(), f.top() + 16, f.width(), f.height() - 16), Theme::widget), 30);
  }
  if (const char* folder = std::getenv("KESTRUNE_EDITOR_PICTURES"))
    image.save(QDir(QString::fromUtf8(folder)).filePath(QStringLiteral("faces.png")));
}

// Draws every page of the starter deck as the editor shows it. With
// KESTRUNE_EDITOR_PICTURES set to a folder, the pictures are saved there to be looked at.
TEST(FacePainter, StarterPagesDrawEveryModule) {
  testing::widgetApp();
  const char* folder = std::getenv("KESTRUNE_EDITOR_PICTURES");
  GridView view;
  view.resize(960, 720);
  const auto& pages = starterDeck().pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i].name);
    view.page = pages[i];
    // An empty page has no front module, so it gets no selection; otherwise the first module is
    // drawn as selected.
    view.selectedId = pages[i].modules.empty() ? std::nullopt : std::optional(pages[i].modules.front().id);
    // One view serves all the pages, so the flag is reset for each and set again only if a folder
    // module on some page of the deck opens this one by name.
    view.folderPage = false;
    for (const auto& other : pages)
      for (const auto& m : other.modules)
        if (m.type == "folder" && m.page == pages[i].name) view.folderPage = true;
    const QImage image = view.grab().toImage();
    const GridGeometry grid = view.gridGeometry();
    for (const auto& m : pages[i].modules) {
      SCOPED_TRACE(m.id);
      const QRectF t = tileRect(m, grid);
      // The inset of 8 keeps the tile's rim out of the count. The background to compare with
      // depends on the type, as key-like tiles are filled differently from widgets.
      EXPECT_GT(paintedIn(image, t.adjusted(8, 8, -8, -8), isKeyLike(m.type) ? Theme::keyBottom : Theme::widget), 50);
    }
    // The result of save() is not checked, so a folder that cannot be written to leaves the test's
    // outcome unchanged.
    if (folder) image.save(QDir(QString::fromUtf8(folder)).filePath(QStringLiteral("starter-page-%1.png").arg(i)));
  }
}

}  // namespace
}  // namespace kestrune::editor
