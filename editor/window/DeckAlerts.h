#pragma once
// The editor's modal alerts: the conflict with a deck.json changed by another program,
// and confirmations. Their texts are shown as plain text: page names and key titles come
// from the deck.
#include <string>

class QWidget;

namespace kestrune::editor {

inline constexpr const char* kConflictMessage = "deck.json was changed outside Kestrune";
inline constexpr const char* kConflictInfo =
    "Load the file to see those changes (your last edit is dropped), or keep your edit (the file's version is kept "
    "as deck.json.prev).";

// True for "Load File" (the default button, also Escape), false for "Keep My Edit".
bool askLoadFile(QWidget* parent);

// True when the first button (the default, answered by Return) was chosen; Escape and
// closing the alert choose the second.
bool confirm(QWidget* parent, const std::string& message, const std::string& info, const std::string& firstButton,
             const std::string& secondButton);

}  // namespace kestrune::editor
