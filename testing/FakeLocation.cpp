/*
 * Answers a position request before returning, from the access and position set by the test.
 */
#include "testing/FakeLocation.h"

namespace kestrune::platform {

void FakeLocation::requestPosition(std::function<void(std::optional<Position>)> done) {
  reportCall(sink_, "Location.requestPosition");
  // Decided before the position is chosen, so a first request that becomes granted already
  // receives the position.
  if (accessState == LocationAccess::notAsked && answer) accessState = *answer;
  auto answer = accessState == LocationAccess::granted ? position : std::nullopt;
  if (done) done(answer);
}

}  // namespace kestrune::platform
