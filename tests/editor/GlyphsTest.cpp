/*
 * Checks the glyph names and the strokes drawn for them. Most tests draw a glyph on a transparent
 * image and look at the alpha of its pixels, so ink means coverage of any strength, whatever the
 * colour. Glyphs are designed on a square of 24 units and mostly drawn here at 48 pixels, so a
 * pixel position is twice the design position. The end of the file covers the polyline helper and
 * the conversion of theme colours to QColor.
 */
#include "editor/Glyphs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "editor/ThemeColor.h"
#include "model/Vocabulary.h"
#include "tests/editor/WidgetTestSupport.h"

namespace kestrune::editor {
namespace {

// The transparent start matters: inkIn counts any alpha above 0, so an opaque background would
// count as ink.
QImage blank(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// Pixels with any coverage inside the rectangle.
int inkIn(const QImage& image, const QRect& area) {
  int count = 0;
  // The area is not clipped to the image, so callers must pass one that lies within it.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) ++count;
  return count;
}

QImage drawn(std::string_view name, int side = 48) {
  QImage image = blank(side, side);
  QPainter p(&image);
  // drawGlyph must report success for unknown names too, since the test for unknown names also
  // draws through this helper.
  EXPECT_TRUE(drawGlyph(p, name, Qt::white, QRectF(0, 0, side, side)));
  return image;
}

TEST(Glyphs, TheFortyOneNamesAreTheKeyIconsAndNineMore) {
  const auto& names = glyphNames();
  // The size must hold before the list is indexed below and before names.begin() + 32 is formed.
  ASSERT_EQ(names.size(), 41u);
  const auto& icons = iconNames();
  // Order counts as well as content: the key icons come first, in the order of iconNames(), and
  // the nine extra names follow from index 32.
  for (std::size_t i = 0; i < icons.size(); ++i) EXPECT_EQ(names[i], icons[i]);
  const std::vector<std::string> extra = {"micoff", "speakeroff", "cloud", "partly", "back",
                                          "clock",  "sliders",    "list",  "stats"};
  EXPECT_EQ(std::vector<std::string>(names.begin() + 32, names.end()), extra);
}

TEST(Glyphs, EveryNameDrawsInkInsideItsSquareAndNothingOutside) {
  testing::widgetApp();
  for (const auto& name : glyphNames()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(glyphPath(name).has_value());
    // 24 units drawn at twice the size into a larger canvas: everything stays in 48×48.
    QImage image = blank(64, 64);
    {
      // The inner block ends the painter before the image's pixels are read.
      QPainter p(&image);
      drawGlyph(p, name, Qt::white, QRectF(0, 0, 48, 48));
    }
    // The area is 49 pixels wide and high, one more than the glyph square, to allow for a soft
    // edge from antialiasing.
    const int inside = inkIn(image, QRect(0, 0, 49, 49));
    EXPECT_GT(inside, 40) << "too little ink";
    // If the whole image holds no more ink than that area, nothing was drawn outside it.
    EXPECT_EQ(inkIn(image, QRect(0, 0, 64, 64)), inside) << "ink outside the glyph square";
  }
}

// With KESTRUNE_EDITOR_PICTURES set to a folder, a sheet of every glyph at key size is
// saved there to be looked at.
TEST(Glyphs, SheetOfAllGlyphs) {
  testing::widgetApp();
  const auto& names = glyphNames();
  QImage sheet(8 * 64, 6 * 64, QImage::Format_RGB32);
  sheet.fill(themeColor(Theme::keyTop));
  {
    QPainter p(&sheet);
    // Cells are 64 wide, eight to a row, with a margin of 16 around a glyph of 32. Index 10 falls
    // in column 2, row 1, and is drawn at (144, 80). The 41 names fill five rows and start a
    // sixth, which the sheet's height allows for.
    for (std::size_t i = 0; i < names.size(); ++i)
      drawGlyph(p, names[i], themeColor(Theme::text), QRectF(16 + 64 * (i % 8), 16 + 64 * (i / 8), 32, 32), 2.2);
  }
  if (const char* folder = std::getenv("KESTRUNE_EDITOR_PICTURES"))
    sheet.save(QDir(QString::fromUtf8(folder)).filePath(QStringLiteral("glyphs.png")));
  EXPECT_FALSE(sheet.isNull());
}

TEST(Glyphs, GlyphsAreStrokedNotFilled) {
  testing::widgetApp();
  // The inside of closed outlines stays empty: the middle of "app", the cup of "coffee"
  // and the inside of the folder.
  for (const auto& [name, x, y] : std::vector<std::tuple<std::string, int, int>>{
           {"app", 24, 24}, {"folder", 24, 28}, {"globe", 20, 18}, {"display", 14, 14}}) {
    SCOPED_TRACE(name);
    // The sample points are pixels at twice the design size, so (24, 24) is the design's centre
    // (12, 12). A filled shape would leave alpha there.
    EXPECT_EQ(qAlpha(drawn(name).pixel(x, y)), 0);
  }
}

TEST(Glyphs, UnknownNamesDrawNothingAndStillSucceed) {
  testing::widgetApp();
  // Lookup is exact: another case, an empty name or a trailing space finds nothing.
  for (const std::string name : {"App", "", "folder ", "FOLDER"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(glyphPath(name).has_value());
    EXPECT_EQ(inkIn(drawn(name), QRect(0, 0, 48, 48)), 0);
  }
}

TEST(Glyphs, AnchoredTopLeftAndScaledByTheShorterSide) {
  testing::widgetApp();
  QImage wide = blank(48, 24);
  {
    QPainter p(&wide);
    // The shorter side is 24, so the glyph is drawn at 24 by 24 in the left half and is neither
    // stretched nor centred.
    drawGlyph(p, "app", Qt::white, QRectF(0, 0, 48, 24));
  }
  EXPECT_GT(inkIn(wide, QRect(0, 0, 24, 24)), 0);
  // Column 24 is skipped because a soft stroke edge may touch it; from 25 to the right edge there
  // must be no ink.
  EXPECT_EQ(inkIn(wide, QRect(25, 0, 23, 24)), 0);

  QImage none = blank(24, 24);
  {
    QPainter p(&none);
    // A rectangle without size must leave the image empty, without even a dot at its corner.
    drawGlyph(p, "app", Qt::white, QRectF(4, 4, 0, 0));
  }
  EXPECT_EQ(inkIn(none, QRect(0, 0, 24, 24)), 0);
}

TEST(Glyphs, OffVariantsAddTheirStrokesToTheBase) {
  testing::widgetApp();
  for (const auto& [base, off] :
       std::vector<std::pair<std::string, std::string>>{{"mic", "micoff"}, {"display", "displayoff"}}) {
    SCOPED_TRACE(off);
    const QImage a = drawn(base), b = drawn(off);
    int onlyInBase = 0, onlyInOff = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        // Alpha is compared pixel by pixel. No pixel may be weaker in the off glyph than in the
        // base, which shows that the base strokes are all kept and others are added on top.
        if (qAlpha(a.pixel(x, y)) > qAlpha(b.pixel(x, y))) ++onlyInBase;
        if (qAlpha(b.pixel(x, y)) > qAlpha(a.pixel(x, y))) ++onlyInOff;
      }
    EXPECT_EQ(onlyInBase, 0);
    EXPECT_GT(onlyInOff, 30);
    // The slash runs through (12, 12) in design units.
    EXPECT_GT(qAlpha(b.pixel(6, 6)), 0);
  }
  // "speakeroff" keeps the body, drops the waves and adds a cross at the right.
  const QImage speaker = drawn("speaker"), off = drawn("speakeroff");
  // Pixel (6, 18) is (3, 9) in design units, on the body that both glyphs share.
  EXPECT_GT(qAlpha(speaker.pixel(6, 18)), 0);
  EXPECT_GT(qAlpha(off.pixel(6, 18)), 0);
  EXPECT_GT(qAlpha(off.pixel(42, 20)), 0);  // (21, 10), on an arm of the cross, past the outer wave
  EXPECT_EQ(qAlpha(speaker.pixel(42, 20)), 0);
}

TEST(Glyphs, AddPolylineMovesThenDrawsLines) {
  QPainterPath path;
  // An empty list must not add even a move to the path, and a single point adds a move but no
  // line.
  addPolyline({}, path);
  EXPECT_EQ(path.elementCount(), 0);
  addPolyline({QPointF(1, 2)}, path);
  ASSERT_EQ(path.elementCount(), 1);
  EXPECT_TRUE(path.elementAt(0).isMoveTo());
  EXPECT_EQ(path.currentPosition(), QPointF(1, 2));

  QPainterPath open;
  addPolyline({{0, 0}, {4, 0}, {4, 4}}, open);
  // The element count is checked first because elementAt is then called with indices up to 2.
  ASSERT_EQ(open.elementCount(), 3);
  EXPECT_TRUE(open.elementAt(0).isMoveTo());
  EXPECT_TRUE(open.elementAt(1).isLineTo());
  EXPECT_TRUE(open.elementAt(2).isLineTo());
  EXPECT_EQ(open.currentPosition(), QPointF(4, 4));
}

TEST(Theme, ColoursAreTheirBytesOverTwoFiftyFive) {
  const QColor accent = themeColor(Theme::accent);
  EXPECT_EQ(accent.redF(), 1.0f);
  EXPECT_FLOAT_EQ(accent.greenF(), 176.0f / 255.0f);
  EXPECT_EQ(accent.alpha(), 255);
  // QColor made from three numbers is opaque, so this comparison covers the alpha as well.
  EXPECT_EQ(themeColor(Theme::window), QColor(30, 30, 30));
  EXPECT_EQ(themeColor(Theme::hairline), QColor(58, 56, 52));
}

}  // namespace
}  // namespace kestrune::editor
