#pragma once
// Typing into the application in front: keyboard shortcuts and media keys. On Linux the
// X server's XTest extension; without an X display nothing can be posted.
#include <cstdint>

#include "model/Hotkey.h"

namespace kestrune::platform {

class KeyPoster {
 public:
  virtual ~KeyPoster() = default;
  // True when keys can be posted at all (an X display with XTest).
  virtual bool canPost() const = 0;
  // Presses the modifiers, then the key, and releases them in reverse order. The key
  // code and flags are the deck's (model/Hotkey.h). False when nothing was posted.
  virtual bool postHotkey(std::uint16_t keyCode, EventFlags flags) = 0;
  // A media key by the deck's media code (play/pause, next, previous, brightness…).
  virtual bool postMediaKey(int code) = 0;
};

}  // namespace kestrune::platform
