#pragma once
// The deck's key codes and media codes as X keysyms. The deck names key positions as
// labelled on a US keyboard; each becomes the keysym that such a key gives without
// Shift, so the application sees the shortcut the user picked.
#include <cstdint>
#include <optional>

namespace kestrune::platform {

// The keysym for a key code of the shortcut grammar (model/Hotkey.h); nothing for a
// code the grammar does not know.
std::optional<unsigned long> keysymForKeyCode(std::uint16_t keyCode);

// The XF86 keysym for a media code (model/Hotkey.h mediaKeyCodes); nothing for an
// unknown code.
std::optional<unsigned long> keysymForMediaCode(int code);

}  // namespace kestrune::platform
