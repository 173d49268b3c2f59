#pragma once
// Whether this program may post keys and read other applications' menus: on Linux, an X
// display with XTest and a reachable AT-SPI bus. Nothing to ask the user: it is so or not.
namespace kestrune::platform {

class AccessibilityTrust {
 public:
  virtual ~AccessibilityTrust() = default;
  virtual bool isTrusted() const = 0;
};

}  // namespace kestrune::platform
