#pragma once
// The user's session: whether the screen is locked, sleep and wake, keeping the display
// awake, and the power commands of system actions. On Linux logind (LockedHint, Lock and
// Unlock, PrepareForSleep, Suspend, Inhibit), the freedesktop screen saver and X DPMS.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Subscribers.h"

namespace kestrune::platform {

class Session {
 public:
  virtual ~Session() = default;
  // True while the screen is locked; false when that cannot be told.
  virtual bool isLocked() const = 0;
  // An idle inhibitor that keeps the display awake; a non-zero id on success, nothing
  // when the system refuses. Released by id, and at the latest when the program ends.
  virtual std::optional<std::uint32_t> inhibitIdle(const std::string& why) = 0;
  virtual void releaseInhibit(std::uint32_t id) = 0;
  // Each answers true when the system did it.
  virtual bool suspend() = 0;
  virtual bool displayOff() = 0;
  virtual bool startScreenSaver() = 0;

  // Main thread. The lock state changed (the new state is given).
  Subscribers<bool> lockChanged;
  // The computer is about to sleep.
  Subscribers<> willSleep;
  // The computer woke.
  Subscribers<> didWake;
};

}  // namespace kestrune::platform
