#pragma once
// The editor's modal one-line prompt: the title as its message, a field holding the
// value with a placeholder, "OK" (Return) and "Cancel". Main thread.
#include <optional>
#include <string>

class QWidget;

namespace kestrune::editor {

// The text exactly as typed (possibly empty) on "OK"; nothing on "Cancel" or Escape.
std::optional<std::string> promptForText(QWidget* parent, const std::string& title, const std::string& placeholder,
                                         const std::string& value);

}  // namespace kestrune::editor
