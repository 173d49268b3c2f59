#pragma once
// Light and dark appearance of the desktop. On Linux the portal's color-scheme setting
// for reading; switching through the desktop's own setting where it has one (GNOME).
#include <optional>

#include "platform/Subscribers.h"

namespace kestrune::platform {

class Appearance {
 public:
  virtual ~Appearance() = default;
  // True for dark, false for light; nothing when the desktop does not say.
  virtual std::optional<bool> isDark() const = 0;
  // True when the desktop switched to that appearance.
  virtual bool setDark(bool dark) = 0;
  // True when this desktop has a setting that setDark can change.
  virtual bool canSwitch() const = 0;

  // The appearance changed. Main thread.
  Subscribers<> changed;
};

}  // namespace kestrune::platform
