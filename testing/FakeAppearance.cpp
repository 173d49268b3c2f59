/*
 * Reads and changes the state under the mutex but reports questions and switches before locking,
 * so a sink can call back in without a deadlock.
 */
#include "testing/FakeAppearance.h"

namespace kestrune::platform {

std::optional<bool> FakeAppearance::isDark() const {
  reportCall(sink_, "Appearance.isDark");
  std::lock_guard lock(mutex_);
  return dark_;
}

bool FakeAppearance::setDark(bool dark) {
  reportCall(sink_, "Appearance.setDark", Json::array({dark}));
  std::lock_guard lock(mutex_);
  // Reported above all the same; the refused switch leaves dark_ unchanged.
  if (!switchable_) return false;
  dark_ = dark;
  return true;
}

bool FakeAppearance::canSwitch() const {
  reportCall(sink_, "Appearance.canSwitch");
  std::lock_guard lock(mutex_);
  return switchable_;
}

void FakeAppearance::setState(std::optional<bool> dark, bool switchable) {
  std::lock_guard lock(mutex_);
  dark_ = dark;
  switchable_ = switchable;
}

}  // namespace kestrune::platform
