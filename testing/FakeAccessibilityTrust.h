#pragma once
// The Accessibility trust as the test sets it.
#include <atomic>

#include "platform/AccessibilityTrust.h"

namespace kestrune::platform {

class FakeAccessibilityTrust : public AccessibilityTrust {
 public:
  bool isTrusted() const override { return trusted; }
  std::atomic<bool> trusted = false;
};

}  // namespace kestrune::platform
