#pragma once
// The user's session in memory: a settable lock state, idle inhibitors with ids from 1,
// and power commands that succeed unless refused. Every call is reported
// ("Session.suspend []"). Thread-safe; the events are notified when told to.
#include <mutex>
#include <set>

#include "platform/Session.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeSession : public Session {
 public:
  explicit FakeSession(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  bool isLocked() const override;
  // Refused: nothing; otherwise the next id.
  std::optional<std::uint32_t> inhibitIdle(const std::string& why) override;
  void releaseInhibit(std::uint32_t id) override;
  // Each answers true unless refusing.
  bool suspend() override;
  bool displayOff() override;
  bool startScreenSaver() override;

  // Sets the lock state and notifies lockChanged when it changed.
  void setLocked(bool locked);
  // Makes every inhibitor and power command fail from now on (or work again).
  void setRefuse(bool refuse);
  std::set<std::uint32_t> heldInhibitors() const;

 private:
  bool answer(const std::string& name);
  CallSink sink_;
  mutable std::mutex mutex_;
  bool locked_ = false;
  bool refuse_ = false;
  std::uint32_t nextId_ = 1;
  std::set<std::uint32_t> held_;
};

}  // namespace kestrune::platform
