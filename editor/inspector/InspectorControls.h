#pragma once
// The few pieces every inspector row is made of: a pop-up that reports the chosen row, a
// text field that reports its text when editing ends, a labelled row, a small grey note.
// Texts that come from the deck are always shown as plain text. Made fresh on every
// rebuild; none keeps state of its own.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace kestrune::editor {

// A choice list of the titles; the row at `selected` is shown when it is on the list,
// otherwise the first. `chosen` gets the row's index on every choice the user makes,
// also of the row already shown.
QComboBox* makePopup(const std::vector<std::string>& titles, int selected, std::function<void(int index)> chosen);

// A field of at least 160 pixels holding the text; `ended` gets the text as typed when
// editing ends (Return, Tab, or the field losing focus).
QLineEdit* makeTextField(const std::string& text, const std::string& placeholder,
                         std::function<void(const std::string& text)> ended);

// A push button whose title is shown as written (an "&" is no mnemonic).
QPushButton* makeButton(const std::string& title, std::function<void()> pressed);

// The label, 72 pixels wide in the muted colour, then the control, 8 apart and centred
// vertically. An empty label keeps the column. A control without an accessible name
// takes the label's text as its name.
QWidget* labelRow(const std::string& label, QWidget* control);

// Controls side by side in one row.
QWidget* sideBySide(const std::vector<QWidget*>& controls, int spacing = 8);

// A wrapping note in the muted colour, 12 pixels, at most `width` wide.
QLabel* noteLabel(const std::string& text, int width = 250);

// A note like noteLabel of at most `lines` lines: what does not fit ends in "…", and
// the tool tip holds the whole text.
QLabel* fittedNote(const std::string& text, int lines, int width = 250);

// A note's new text: with room for all of it, or, for a fitted note, in its lines.
void setNoteText(QLabel* note, const QString& text);

// A label that shows the text as it is (no rich text, no mnemonic).
QLabel* plainLabel(const std::string& text);

// The text of a menu entry or button as written: "&" doubled so it is not a mnemonic.
QString literalText(const std::string& text);

}  // namespace kestrune::editor
