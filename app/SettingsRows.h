#pragma once
// The rows both settings panes are made of: a button or a check box with a small note
// below, a section title and a separator, in a column 432 wide (a 480 wide pane with
// 24 of margin on each side).
#include <QString>

#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrune::app {

inline constexpr int kSettingsPaneWidth = 480;
inline constexpr int kSettingsRowWidth = 432;

// A wrapping note in the small secondary text, indent points narrower than a row.
QLabel* settingsNote(const QString& text, int indent);

// Each adds its row to the column and gives the control.
QPushButton* addButtonRow(QVBoxLayout& column, const QString& title, const QString& note, std::function<void()> action);
QCheckBox* addCheckboxRow(QVBoxLayout& column, const QString& title, const QString& note, std::function<void()> action);
void addSection(QVBoxLayout& column, const QString& title);
void addSeparator(QVBoxLayout& column);

}  // namespace kestrune::app
