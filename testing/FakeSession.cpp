/*
 * Answers session calls from a lock flag, a refuse flag and a set of inhibitor ids, which share
 * one mutex. Each override reports to the sink before it takes that mutex, so the sink never runs
 * under it.
 */
#include "testing/FakeSession.h"

namespace kestrune::platform {

bool FakeSession::isLocked() const {
  reportCall(sink_, "Session.isLocked");
  std::lock_guard lock(mutex_);
  return locked_;
}

std::optional<std::uint32_t> FakeSession::inhibitIdle(const std::string& why) {
  reportCall(sink_, "Session.inhibitIdle", Json::array({why}));
  std::lock_guard lock(mutex_);
  if (refuse_) return std::nullopt;
  held_.insert(nextId_);
  // Released ids are not reused: hold 1, release it, and the next call gives 2. A refused call
  // uses up no id.
  return nextId_++;
}

void FakeSession::releaseInhibit(std::uint32_t id) {
  reportCall(sink_, "Session.releaseInhibit", Json::array({id}));
  std::lock_guard lock(mutex_);
  held_.erase(id);
}

bool FakeSession::answer(const std::string& name) {
  reportCall(sink_, "Session." + name);
  std::lock_guard lock(mutex_);
  return !refuse_;
}

bool FakeSession::suspend() { return answer("suspend"); }
bool FakeSession::displayOff() { return answer("displayOff"); }
bool FakeSession::startScreenSaver() { return answer("startScreenSaver"); }

void FakeSession::setLocked(bool locked) {
  {
    std::lock_guard lock(mutex_);
    if (locked_ == locked) return;
    locked_ = locked;
  }
  // Outside the lock, so a subscriber may call isLocked() without deadlocking on the mutex.
  lockChanged.notify(locked);
}

void FakeSession::setRefuse(bool refuse) {
  std::lock_guard lock(mutex_);
  refuse_ = refuse;
}

std::set<std::uint32_t> FakeSession::heldInhibitors() const {
  std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace kestrune::platform
