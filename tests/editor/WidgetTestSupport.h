#pragma once
// Shared set-up of the widget tests: one QApplication on the offscreen platform, and
// helpers to read colours from rendered pictures.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <string>

#include "editor/core/Theme.h"
#include "model/Deck.h"

namespace kestrune::testing {

// The application stays until the process ends: destroying it during static clean-up,
// after the platform plugin is gone, crashes in Qt's own input devices.
inline QApplication& widgetApp() {
  static int argc = 1;
  static char name[] = "test_editor";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A first member of a fixture whose other members are widgets: the application exists
// before they are made.
struct WidgetApp {
  WidgetApp() { widgetApp(); }
};

// True when every channel of the pixel is within `tolerance` of the colour.
inline bool near(QRgb pixel, const editor::Rgba& c, int tolerance = 2) {
  return std::abs(qRed(pixel) - c.red) <= tolerance && std::abs(qGreen(pixel) - c.green) <= tolerance &&
         std::abs(qBlue(pixel) - c.blue) <= tolerance;
}

inline std::string describe(QRgb pixel) {
  return "(" + std::to_string(qRed(pixel)) + ", " + std::to_string(qGreen(pixel)) + ", " +
         std::to_string(qBlue(pixel)) + ", " + std::to_string(qAlpha(pixel)) + ")";
}

inline Module moduleAt(std::string id, std::string type, std::int64_t x, std::int64_t y, std::int64_t w = 1,
                       std::int64_t h = 1) {
  Module m;
  m.id = std::move(id);
  m.type = std::move(type);
  m.x = x;
  m.y = y;
  m.w = w;
  m.h = h;
  return m;
}

}  // namespace kestrune::testing
