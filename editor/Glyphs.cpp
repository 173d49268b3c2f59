/*
 * Turns a glyph name into a stroked picture. A static table maps each name to a function that
 * appends lines, arcs and boxes to an empty path in a 24 by 24 design space. glyphPath looks the
 * name up and runs that function, drawGlyph scales the painter and strokes the result, and
 * glyphImage does the same onto a fresh transparent image. Paths are rebuilt on each call. A new
 * glyph needs an entry both in builders() and in glyphNames().
 */
#include "editor/Glyphs.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace kestrune::editor {

namespace {

using Builder = void (*)(QPainterPath&);
constexpr double pi = std::numbers::pi;

// A circle inscribed in the square at (x, y) of side `side`.
void circle(QPainterPath& p, qreal x, qreal y, qreal side) { p.addEllipse(QRectF(x, y, side, side)); }

void roundRect(QPainterPath& p, qreal x, qreal y, qreal w, qreal h, qreal radius) {
  p.addRoundedRect(QRectF(x, y, w, h), radius, radius);
}

// Starts a subpath of its own, so the line is not joined to whatever was drawn before.
void segment(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
  p.moveTo(x1, y1);
  p.lineTo(x2, y2);
}

// A dot: a segment so short that the round caps make it a disc as wide as the stroke.
void dot(QPainterPath& p, qreal x, qreal y) { segment(p, x, y, x, y + 0.01); }

// A circular arc about (cx, cy) from angle a0 to a1 (radians), with increasing angle,
// which on a y-down surface turns clockwise. Like a path arc elsewhere it joins the
// current point to the arc's start with a line; a path without a current subpath starts
// at the arc.
void arc(QPainterPath& p, qreal cx, qreal cy, qreal r, qreal a0, qreal a1) {
  // An end angle below the start wraps forward: from 3π/2 to π/2 the difference is -π, and one
  // added turn makes it π. Equal angles give an empty arc, not a full circle.
  qreal sweep = a1 - a0;
  while (sweep < 0) sweep += 2 * pi;
  // With y pointing down, a0 = π/2 is the lowest point of the circle. Qt calls that same point -90
  // degrees, hence the flipped signs in arcTo below; the two must agree.
  const QPointF start(cx + r * std::cos(a0), cy + r * std::sin(a0));
  // Only a wholly empty path gets the move here. After an earlier shape the caller must move to
  // the arc's start itself, or arcTo draws a line to it from the last point.
  if (p.elementCount() == 0) p.moveTo(start);
  // QPainterPath counts angles in degrees, counter-clockwise on screen.
  p.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), -a0 * 180 / pi, -sweep * 180 / pi);
}

void polyline(QPainterPath& p, std::initializer_list<QPointF> points) { addPolyline(points, p); }

void slash(QPainterPath& p) { segment(p, 3, 3, 21, 21); }

// The cradle arc runs from (19, 11) through the bottom at (12, 18) to (5, 11), and the stem begins
// at that lowest point. Without the moveTo a line would run in from the capsule.
void mic(QPainterPath& p) {
  roundRect(p, 9, 2, 6, 12, 3);
  p.moveTo(19, 11);
  arc(p, 12, 11, 7, 0, pi);
  segment(p, 12, 18, 12, 22);
}

void speakerBody(QPainterPath& p) { polyline(p, {{3, 9}, {7, 9}, {12, 5}, {12, 19}, {7, 15}, {3, 15}, {3, 9}}); }

void speaker(QPainterPath& p) {
  speakerBody(p);
  // The moves repeat arc's own start formula, so the joining line has no length. Both waves are
  // centred on (13, 12): 45 degrees either way at radius 3.5, 60 at radius 7.
  p.moveTo(13 + 3.5 * std::cos(-pi / 4), 12 + 3.5 * std::sin(-pi / 4));
  arc(p, 13, 12, 3.5, -pi / 4, pi / 4);
  p.moveTo(13 + 7 * std::cos(-pi / 3), 12 + 7 * std::sin(-pi / 3));
  arc(p, 13, 12, 7, -pi / 3, pi / 3);
}

void speakeroff(QPainterPath& p) {
  speakerBody(p);
  segment(p, 16, 9, 22, 15);
  segment(p, 22, 9, 16, 15);
}

void display(QPainterPath& p) {
  roundRect(p, 2, 4, 20, 13, 2);
  segment(p, 12, 17, 12, 20);
  segment(p, 8, 20, 16, 20);
}

// The three curves start and end on y = 17, so closeSubpath draws the flat base from (17, 17) back
// to (7, 17).
void cloud(QPainterPath& p) {
  p.moveTo(7, 17);
  p.cubicTo(3, 17, 3, 10, 8, 9.5);
  p.cubicTo(9.5, 5, 15.5, 5, 17, 9.5);
  p.cubicTo(21.5, 10, 21.5, 17, 17, 17);
  p.closeSubpath();
}

// The sun's arc covers only 120 degrees, from (5, 8) over the top to about (11, 4.5). Nothing is
// filled, so the cloud could not hide the rest of the circle behind it.
void partly(QPainterPath& p) {
  p.moveTo(5, 8);
  arc(p, 9, 8, 4, pi, 5 * pi / 3);
  segment(p, 9, 2, 9, 3);
  segment(p, 3, 8, 4, 8);
  cloud(p);
}

// Hub of radius 3, rim of radius 6.5 and eight teeth from the rim out to radius 9, all about (12,
// 12). Step k = 2 gives 90 degrees and the tooth from (12, 18.5) to (12, 21).
void gear(QPainterPath& p) {
  circle(p, 9, 9, 6);
  for (int k = 0; k < 8; ++k) {
    const double a = k * pi / 4;
    segment(p, 12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a), 12 + 9 * std::cos(a), 12 + 9 * std::sin(a));
  }
  circle(p, 5.5, 5.5, 13);
}

// Unlike the gear's teeth, the rays start 3 units clear of the disc of radius 4.5; k = 0 runs from
// (19.5, 12) to (22, 12).
void sun(QPainterPath& p) {
  circle(p, 7.5, 7.5, 9);
  for (int k = 0; k < 8; ++k) {
    const double a = k * pi / 4;
    segment(p, 12 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a), 12 + 10 * std::cos(a), 12 + 10 * std::sin(a));
  }
}

void moon(QPainterPath& p) {
  // The lit disc about (12, 12) less a bite about (16.5, 8.5): the outer rim runs the long
  // way round from the lower tip to the upper one, the inner rim back inside the disc.
  const double lower = 0.3178923, upper = 4.6431867;        // tips on the outer circle
  const double innerFrom = 1.0005070, innerTo = 3.9605920;  // the same tips on the bite
  // Both rims go from the lower tip near (20.5, 14.8) to the upper one near (11.4, 3.0). The four
  // angles belong to these centres and radii: change one of those and the angles must be worked
  // out again, or the tips no longer meet.
  p.moveTo(12 + 9 * std::cos(lower), 12 + 9 * std::sin(lower));
  arc(p, 12, 12, 9, lower, upper);
  p.moveTo(16.5 + 7.5 * std::cos(innerFrom), 8.5 + 7.5 * std::sin(innerFrom));
  arc(p, 16.5, 8.5, 7.5, innerFrom, innerTo);
}

void message(QPainterPath& p) {
  p.moveTo(6, 4);
  p.lineTo(18, 4);
  p.quadTo(21, 4, 21, 7);
  p.lineTo(21, 13);
  p.quadTo(21, 16, 18, 16);
  p.lineTo(10, 16);
  p.lineTo(5, 20);
  p.lineTo(6, 16);
  p.quadTo(3, 16, 3, 13);
  p.lineTo(3, 7);
  p.quadTo(3, 4, 6, 4);
  p.closeSubpath();
}

// std::less<> lets find take a string_view without building a std::string. The captureless lambdas
// convert to the plain Builder pointer, so an entry cannot hold state.
const std::map<std::string, Builder, std::less<>>& builders() {
  static const std::map<std::string, Builder, std::less<>> table = {
      {"mic", mic},
      {"micoff",
       [](QPainterPath& p) {
         mic(p);
         slash(p);
       }},
      {"speaker", speaker},
      {"speakeroff", speakeroff},
      {"prev",
       [](QPainterPath& p) {
         segment(p, 6, 6, 6, 18);
         polyline(p, {{18, 6}, {9, 12}, {18, 18}, {18, 6}});
       }},
      {"next",
       [](QPainterPath& p) {
         segment(p, 18, 6, 18, 18);
         polyline(p, {{6, 6}, {15, 12}, {6, 18}, {6, 6}});
       }},
      {"play",
       [](QPainterPath& p) {
         polyline(p, {{3, 6}, {11, 12}, {3, 18}, {3, 6}});
         segment(p, 15, 6, 15, 18);
         segment(p, 20, 6, 20, 18);
       }},
      {"search",
       [](QPainterPath& p) {
         circle(p, 4, 4, 12);
         segment(p, 14.5, 14.5, 20, 20);
       }},
      {"capture",
       [](QPainterPath& p) {
         polyline(p, {{7, 3}, {7, 17}, {21, 17}});
         polyline(p, {{3, 7}, {17, 7}, {17, 21}});
       }},
      {"lock",
       [](QPainterPath& p) {
         roundRect(p, 5, 11, 14, 10, 2);
         // One unbroken subpath: up to (8, 8), over the top at (12, 4) to (16, 8), then down to
         // the body at y = 11. The arc starts where the line ended, so no extra line appears.
         p.moveTo(8, 11);
         p.lineTo(8, 8);
         arc(p, 12, 8, 4, pi, 2 * pi);
         p.lineTo(16, 11);
       }},
      {"globe",
       [](QPainterPath& p) {
         circle(p, 3, 3, 18);
         segment(p, 3, 12, 21, 12);
         p.addEllipse(QRectF(8, 3, 8, 18));
       }},
      {"mail",
       [](QPainterPath& p) {
         roundRect(p, 3, 6, 18, 12, 2);
         polyline(p, {{3, 7}, {12, 13}, {21, 7}});
       }},
      {"note",
       [](QPainterPath& p) {
         polyline(p, {{5, 3}, {15, 3}, {19, 7}, {19, 21}, {5, 21}, {5, 3}});
         polyline(p, {{15, 3}, {15, 7}, {19, 7}});
         segment(p, 8, 12, 16, 12);
         segment(p, 8, 16, 14, 16);
       }},
      {"terminal",
       [](QPainterPath& p) {
         polyline(p, {{5, 7}, {10, 12}, {5, 17}});
         segment(p, 12, 17, 19, 17);
       }},
      {"finder",
       [](QPainterPath& p) {
         roundRect(p, 3, 3, 18, 18, 4);
         // The profile line steps left at the nose, as on the file manager's face.
         polyline(p, {{13, 3}, {10.5, 13}, {12.5, 13}, {12.5, 21}});
         dot(p, 8, 9);
         dot(p, 16, 9);
         p.moveTo(7.5, 16.5);
         p.quadTo(12, 19, 16.5, 16.5);
       }},
      {"spaces",
       [](QPainterPath& p) {
         roundRect(p, 3, 4, 8, 7, 1.5);
         roundRect(p, 13, 4, 8, 7, 1.5);
         roundRect(p, 3, 13, 8, 7, 1.5);
         roundRect(p, 13, 13, 8, 7, 1.5);
       }},
      {"music",
       [](QPainterPath& p) {
         polyline(p, {{9, 17}, {9, 5}, {19, 3}, {19, 15}});
         // Each note head is placed so its right edge touches the foot of a stem: centre (6.5, 17)
         // with radius 2.5 reaches x = 9.
         circle(p, 4, 14.5, 5);
         circle(p, 14, 12.5, 5);
       }},
      {"photo",
       [](QPainterPath& p) {
         roundRect(p, 3, 5, 18, 14, 2);
         circle(p, 6, 8, 4);
         polyline(p, {{3, 17}, {9, 12}, {13, 15}, {16, 12}, {21, 16}});
       }},
      {"calendar",
       [](QPainterPath& p) {
         roundRect(p, 3, 5, 18, 16, 2);
         segment(p, 3, 10, 21, 10);
         segment(p, 8, 3, 8, 7);
         segment(p, 16, 3, 16, 7);
       }},
      {"message", message},
      {"calculator",
       [](QPainterPath& p) {
         roundRect(p, 5, 2, 14, 20, 2);
         roundRect(p, 8, 5, 8, 4, 1);
         for (qreal y : {13.0, 17.0})
           for (qreal x : {9.0, 12.0, 15.0}) dot(p, x, y);
       }},
      {"gear", gear},
      {"display", display},
      {"displayoff",
       [](QPainterPath& p) {
         display(p);
         slash(p);
       }},
      {"keyboard",
       [](QPainterPath& p) {
         roundRect(p, 2, 6, 20, 12, 2);
         segment(p, 6, 14, 18, 14);
         for (qreal x : {6.0, 10.0, 14.0, 18.0}) dot(p, x, 10);
       }},
      {"app", [](QPainterPath& p) { roundRect(p, 4, 4, 16, 16, 4); }},
      {"bolt",
       [](QPainterPath& p) {
         polyline(p, {{13, 2}, {5, 13}, {11, 13}, {10, 22}, {19, 10}, {13, 10}, {13, 2}});
       }},
      {"sun", sun},
      {"macro",
       [](QPainterPath& p) {
         polyline(p, {{12, 3}, {21, 8}, {12, 13}, {3, 8}, {12, 3}});
         polyline(p, {{3, 12}, {12, 17}, {21, 12}});
         polyline(p, {{3, 16}, {12, 21}, {21, 16}});
       }},
      {"moon", moon},
      {"sleep",
       [](QPainterPath& p) {
         polyline(p, {{4, 5}, {11, 5}, {4, 12}, {11, 12}});
         polyline(p, {{13, 12}, {20, 12}, {13, 19}, {20, 19}});
       }},
      {"coffee",
       [](QPainterPath& p) {
         roundRect(p, 4, 10, 12, 10, 2);
         p.moveTo(16, 12);
         arc(p, 16, 15, 3, -pi / 2, pi / 2);
         segment(p, 8, 3, 8, 7);
         segment(p, 12, 3, 12, 7);
       }},
      {"folder",
       [](QPainterPath& p) {
         polyline(p, {{3, 6}, {9, 6}, {11, 9}, {21, 9}, {21, 19}, {3, 19}, {3, 6}});
       }},
      {"headphones",
       [](QPainterPath& p) {
         p.moveTo(4, 15);
         arc(p, 12, 15, 8, pi, 2 * pi);
         roundRect(p, 2.5, 14, 4, 7, 2);
         roundRect(p, 17.5, 14, 4, 7, 2);
       }},
      {"cloud", cloud},
      {"partly", partly},
      {"back",
       [](QPainterPath& p) {
         polyline(p, {{15, 5}, {8, 12}, {15, 19}});
       }},
      {"clock",
       [](QPainterPath& p) {
         circle(p, 3, 3, 18);
         polyline(p, {{12, 7}, {12, 12}, {16, 14}});
       }},
      {"sliders",
       [](QPainterPath& p) {
         // Each track stops at its knob, so the knob reads as a ring on the line.
         segment(p, 4, 8, 6.5, 8);
         segment(p, 11.5, 8, 20, 8);
         circle(p, 6.5, 5.5, 5);
         segment(p, 4, 16, 12.5, 16);
         segment(p, 17.5, 16, 20, 16);
         circle(p, 12.5, 13.5, 5);
       }},
      {"list",
       [](QPainterPath& p) {
         segment(p, 4, 6, 20, 6);
         segment(p, 4, 12, 20, 12);
         segment(p, 4, 18, 20, 18);
       }},
      {"stats",
       [](QPainterPath& p) {
         segment(p, 5, 20, 5, 12);
         segment(p, 12, 20, 12, 5);
         segment(p, 19, 20, 19, 9);
       }},
  };
  return table;
}

}  // namespace

const std::vector<std::string>& glyphNames() {
  static const std::vector<std::string> names = {
      "mic",        "speaker", "prev",     "play",       "next",       "search", "capture",    "lock",     "globe",
      "mail",       "note",    "terminal", "finder",     "spaces",     "music",  "photo",      "calendar", "message",
      "calculator", "gear",    "display",  "keyboard",   "app",        "bolt",   "sun",        "macro",    "moon",
      "sleep",      "coffee",  "folder",   "headphones", "displayoff", "micoff", "speakeroff", "cloud",    "partly",
      "back",       "clock",   "sliders",  "list",       "stats"};
  return names;
}

void addPolyline(const std::vector<QPointF>& points, QPainterPath& path) {
  if (points.empty()) return;
  path.moveTo(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
}

std::optional<QPainterPath> glyphPath(std::string_view name) {
  const auto& table = builders();
  const auto found = table.find(name);
  if (found == table.end()) return std::nullopt;
  QPainterPath path;
  found->second(path);
  return path;
}

bool drawGlyph(QPainter& painter, std::string_view name, const QColor& color, const QRectF& rect, qreal lineWidth) {
  const auto path = glyphPath(name);
  if (!path || !painter.isActive()) return true;
  // A 48 by 30 rectangle gives 30 / 24 = 1.25 and leaves the spare width on the right.
  const qreal scale = std::min(rect.width(), rect.height()) / 24.0;
  // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
  if (!(scale > 0)) return true;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(rect.topLeft());
  painter.scale(scale, scale);
  // The pen is scaled with the painter: width 2 at scale 1.25 comes out 2.5 wide.
  QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(*path);
  painter.restore();
  return true;
}

QImage glyphImage(std::string_view name, const QColor& color, int side, qreal devicePixelRatio) {
  // Rounds up so a fractional size is not cut off: 15 at ratio 1.25 is 18.75, so 19 pixels. The
  // lower limit of 1 keeps a zero side from giving a null image.
  const int pixels = std::max(1, static_cast<int>(std::ceil(side * devicePixelRatio)));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // Set before the painter opens, so the drawing below is in logical units and the rectangle is
  // `side` wide whatever the ratio.
  image.setDevicePixelRatio(devicePixelRatio);
  // A new QImage holds uninitialised pixels, and the stroke touches only some of them.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawGlyph(painter, name, color, QRectF(0, 0, side, side));
  return image;
}

}  // namespace kestrune::editor
