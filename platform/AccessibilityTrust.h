#pragma once
// Whether this program may post keys and read other applications' menus: on Linux, an X
// display with XTest and a reachable AT-SPI bus. Nothing to ask the user: it is so or not.
// Finding the bus is a D-Bus round trip that a slow bus can hold: asked off the main
// thread (the permission rows keep its last answer there).
namespace kestrune::platform {

class AccessibilityTrust {
 public:
  virtual ~AccessibilityTrust() = default;
  virtual bool isTrusted() const = 0;
};

}  // namespace kestrune::platform
