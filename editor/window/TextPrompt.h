#pragma once
// The editor's one-line question: a modal dialog with the title as its message, a text
// field holding the value (with a placeholder) and the buttons "OK" and "Cancel".
#include <optional>
#include <string>

class QWidget;

namespace kestrune::editor {

// The text exactly as typed (not trimmed, possibly empty) for "OK"; nothing for
// "Cancel" or closing the dialog.
std::optional<std::string> promptForText(QWidget* parent, const std::string& title, const std::string& placeholder,
                                         const std::string& value);

}  // namespace kestrune::editor
