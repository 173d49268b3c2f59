#pragma once
// GLib's own messages, and those of the libraries built on it (GIO, libsecret, Evolution
// Data Server), go through the program's log like Qt's: prefixed "Kestrune: ", one line
// each, never written to standard error as GLib writes them.
#include <string>
#include <string_view>

namespace kestrune::platform {

// The log line (without the "Kestrune: " prefix) for a message of GLib: its domain when
// it has one, then the text on one line.
std::string glibMessageLine(std::string_view domain, std::string_view message);

// Sends every message of GLib to the log from now on. Debug and info messages stay
// dropped unless G_MESSAGES_DEBUG asks for them, as GLib does. Once per process, before
// GLib logs anything.
void routeGLibMessagesToLog();

}  // namespace kestrune::platform
