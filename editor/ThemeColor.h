#pragma once
// The editor palette as Qt colours. The palette itself is plain data (editor/core/Theme.h);
// this is only its conversion for QPainter.
#include <QColor>

#include "editor/core/Theme.h"

namespace kestrune::editor {

inline QColor themeColor(const Rgba& c) { return QColor(c.red, c.green, c.blue, c.alpha); }

// The desktop's selection colour: the selection ring, the resize handle, drop targets and
// previews. The macOS original uses the user's accent colour; the palette's highlight is
// the closest Linux equivalent.
QColor systemAccentColor();

}  // namespace kestrune::editor
