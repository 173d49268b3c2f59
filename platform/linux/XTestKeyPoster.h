#pragma once
// Posting the deck's shortcuts and media keys to the X server with XTest, as if they
// were typed. The modifiers go down before the key and up after it, in reverse order.
// A keysym the keyboard map lacks is put on a spare key code for the one press and
// taken off again. Safe to call from any thread: one connection, one lock.
#include <memory>
#include <string>

#include "platform/KeyPoster.h"

namespace kestrune::platform {

class XTestKeyPoster : public KeyPoster {
 public:
  // displayName: an X display such as ":1"; empty means $DISPLAY. Without a display or
  // without XTest, nothing is ever posted.
  explicit XTestKeyPoster(const std::string& displayName = {});
  ~XTestKeyPoster() override;
  XTestKeyPoster(const XTestKeyPoster&) = delete;
  XTestKeyPoster& operator=(const XTestKeyPoster&) = delete;

  bool canPost() const override;
  bool postHotkey(std::uint16_t keyCode, EventFlags flags) override;
  bool postMediaKey(int code) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace kestrune::platform
