#pragma once
// Turning the display off through the X server's DPMS extension.
#include <string>

namespace kestrune::platform {

// Forces the display of that X server (empty: $DISPLAY) into DPMS "off". False when
// there is no display, the server has no DPMS (Xvfb, Xwayland) or it refused.
bool turnDisplayOff(const std::string& displayName);

}  // namespace kestrune::platform
