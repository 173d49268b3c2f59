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

// Whole seconds left, rounded up; 0 or less once the code has expired.
int secondsLeft(double expires, double now);
// "The code is valid for M:SS. It works once, so don't share it." for s > 0, else the
// expiry text.
std::string countdownText(int seconds);
// "✓ “name” is paired."
std::string pairedText(const std::string& name);
// The text without control characters (C0, DEL, C1; a line break or tab becomes a space),
// so a name sent by a device cannot move a terminal's cursor or change its colours.
std::string withoutControls(const std::string& text);

}  // namespace kestrune::app
