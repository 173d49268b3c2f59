#pragma once
// The Accessibility trust as the test sets it. Held, every question waits until the test
// lets it answer, as a slow accessibility bus keeps the program waiting.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/AccessibilityTrust.h"

namespace kestrune::platform {

class FakeAccessibilityTrust : public AccessibilityTrust {
 public:
  bool isTrusted() const override {
    std::unique_lock lock(mutex_);
    ++asked_;
    changed_.wait(lock, [&] { return !held_; });
    return trusted;
  }
  std::atomic<bool> trusted = false;

  void hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // How many questions were asked so far (those held included).
  int asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int asked_ = 0;
  bool held_ = false;
};

}  // namespace kestrune::platform
