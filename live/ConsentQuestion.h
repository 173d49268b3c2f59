#pragma once
// The buttons of the questions that turn a feature on (the clipboard history, the Claude
// usage): "Turn On" first, the default.
namespace kestrune {

inline constexpr const char* consentTurnOnButton = "Turn On";
inline constexpr const char* consentNotNowButton = "Not Now";

}  // namespace kestrune
