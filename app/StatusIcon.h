#pragma once
// The tray icon: six key shapes on an 18-unit square, in one colour (the panel's text
// colour), drawn at whatever size the tray host asks.
#include <QColor>
#include <QIcon>
#include <QImage>

namespace kestrune::app {

QImage drawStatusIcon(int pixels, const QColor& color);
QIcon statusIcon(const QColor& color);

}  // namespace kestrune::app
