#pragma once
// Qt's own warnings go through the program's log like every other line: prefixed, one
// line each, never passed through to standard error as Qt writes them. GLib's go the
// same way (platform/linux/GLibMessages.h).

#include <QString>
#include <QtGlobal>

#include <string>

namespace kestrune::app {

// The log line (without the "Kestrune: " prefix) for a message of Qt: its category when
// it has one other than "default" or the program's own areas, then the text on one line.
std::string qtMessageLine(const char* category, const QString& message);

// Sends every message of Qt to the log from now on.
void routeQtMessagesToLog();

}  // namespace kestrune::app
