#pragma once
// Building blocks shared by the editor's sheets and its page popover: the editor's dark
// palette, labels that show deck texts as plain text, and menu texts that keep "&".
#include <QLabel>
#include <QPalette>
#include <QString>

#include <string>

#include "editor/core/Theme.h"

namespace kestrune::editor {

// The editor's dark look for widgets: window, fields and text from the theme.
QPalette editorPalette();

// A label that never reads its text as markup (deck texts are the user's, or an iPad's).
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// A wrapping note in the given colour and pixel size, at most `maxWidth` wide.
QLabel* noteLabel(const QString& text, const Rgba& colour, int pixelSize, int maxWidth = 0);

// Button, check box and menu titles treat "&" as a mnemonic mark: doubled, it shows.
QString literalTitle(const std::string& text);

}  // namespace kestrune::editor
