#pragma once
// The desktop's appearance in memory: dark, light or unknown, and whether it can be
// switched. Every call is reported ("Appearance.setDark [true]"). Thread-safe.
#include <mutex>

#include "platform/Appearance.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeAppearance : public Appearance {
 public:
  explicit FakeAppearance(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  std::optional<bool> isDark() const override;
  // Switches and answers true when switchable; answers false otherwise.
  bool setDark(bool dark) override;
  bool canSwitch() const override;

  void setState(std::optional<bool> dark, bool switchable);

 private:
  CallSink sink_;
  mutable std::mutex mutex_;
  std::optional<bool> dark_ = false;
  bool switchable_ = true;
};

}  // namespace kestrune::platform
