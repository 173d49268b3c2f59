/*
 * Looks the highlight colour up in the application palette at every call, caching nothing.
 */
#include "editor/ThemeColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace kestrune::editor {

QColor systemAccentColor() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight); }

}  // namespace kestrune::editor
