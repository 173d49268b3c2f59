#pragma once
// Accessibility trust on Linux: keys can be posted (an X display with XTest) and other
// applications' menus can be read (a reachable AT-SPI bus). There is nothing to ask the
// user for; on a Wayland session without X the answer is no.
#include "platform/AccessibilityTrust.h"
#include "platform/KeyPoster.h"
#include "platform/MenuReader.h"

namespace kestrune::platform {

class LinuxAccessibilityTrust : public AccessibilityTrust {
 public:
  // Both must outlive this object.
  LinuxAccessibilityTrust(const KeyPoster& keys, const MenuReader& menus) : keys_(keys), menus_(menus) {}
  bool isTrusted() const override { return keys_.canPost() && menus_.available(); }

 private:
  const KeyPoster& keys_;
  const MenuReader& menus_;
};

}  // namespace kestrune::platform
