#pragma once
// The texts of the pairing window, shared by its window and its terminal form.
#include <string>

namespace kestrune::app {

inline constexpr const char* kPairTitle = "Pair an iPad";
inline constexpr const char* kPairScan = "Scan this with Kestrune on your iPad";
inline constexpr const char* kPairType = "Or type this code on the iPad:";
inline constexpr const char* kPairExpired = "This code has expired.";
inline constexpr const char* kPairRenew = "Get a New Code";
inline constexpr const char* kPairFooter =
    "Use Kestrune only on a network you trust. The connection between your iPad and Mac is not encrypted.";
inline constexpr const char* kPairPayloadPrefix = "kestrune-pair:";
// Printed without a display, where there is no "Get a New Code" button.
inline constexpr const char* kPairRenewOnTerminal =
    "For a new code, start kestrune again: this running copy then prints a new code.";
inline constexpr const char* kPairNoKeyring =
    "An iPad gave the right code, but it could not be paired: pairing keeps each iPad's key in the desktop "
    "keyring (Secret Service), and none answered. On a machine without a desktop, start one in the same D-Bus "
    "session before Kestrune, for example:\n"
    "  dbus-run-session -- sh -c 'printf PASSWORD | gnome-keyring-daemon --unlock --daemonize "
    "--components=secrets; kestrune'\n"
    "then pair again with the code above.";

// Whole seconds left, rounded up; 0 or less once the code has expired.
int secondsLeft(double expires, double now);
// "The code is valid for M:SS. It works once, so don't share it." for s > 0, else the
// expiry text.
std::string countdownText(int seconds);
// "✓ “name” is paired."
std::string pairedText(const std::string& name);
// The text without control characters (C0, DEL, C1; a line break or tab becomes a space)
// and without the bidirectional controls and line separators (U+202A to U+202E, U+2066
// to U+2069, U+2028, U+2029), so a name sent by a device can neither move a terminal's
// cursor, change its colours, nor reorder or break the line it is printed in.
std::string withoutControls(const std::string& text);

}  // namespace kestrune::app
