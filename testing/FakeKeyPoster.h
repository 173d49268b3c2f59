#pragma once
// Key posting in memory: every post is reported, none reaches a display. Thread-safe.
#include <atomic>

#include "platform/KeyPoster.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeKeyPoster : public KeyPoster {
 public:
  explicit FakeKeyPoster(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  bool canPost() const override { return posts; }
  // Report "KeyPoster.postHotkey [code, flags]" and "KeyPoster.postMediaKey [code]";
  // answer whether keys can be posted.
  bool postHotkey(std::uint16_t keyCode, EventFlags flags) override;
  bool postMediaKey(int code) override;

  std::atomic<bool> posts = true;  // whether keys can be posted at all

 private:
  CallSink sink_;
};

}  // namespace kestrune::platform
