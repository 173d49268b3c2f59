#pragma once
// A location service in memory: the access and the position are set by the test; each
// request is reported to the sink, decides the access as `answer` says when it was not
// asked yet, and is answered with the position set at that time.
#include "platform/Location.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeLocation : public Location {
 public:
  explicit FakeLocation(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  LocationAccess access() const override { return accessState; }
  // Answers at once, on the caller's thread (the main thread).
  void requestPosition(std::function<void(std::optional<Position>)> done) override;

  LocationAccess accessState = LocationAccess::notAsked;
  // How the desktop answers a request while it has not answered yet (its agent asking
  // the user, or answering from what it remembers); unset: it gives no answer.
  std::optional<LocationAccess> answer;
  std::optional<Position> position;

 private:
  CallSink sink_;
};

}  // namespace kestrune::platform
