/*
 * Reports the program and arguments of each start, then answers from one stored outcome shared by
 * both ways of starting.
 */
#include "testing/FakeProcessRunner.h"

namespace kestrune::platform {

FakeProcessRunner::FakeProcessRunner(CallSink sink) : sink_(std::move(sink)) {
  outcome_.started = true;
  outcome_.status = 0;
}

ProcessOutcome FakeProcessRunner::run(const ProcessSpec& spec) {
  reportCall(sink_, "ProcessRunner.run", Json::array({spec.program, spec.arguments}));
  std::lock_guard lock(mutex_);
  return outcome_;
}

std::optional<std::string> FakeProcessRunner::launchDetached(const ProcessSpec& spec) {
  reportCall(sink_, "ProcessRunner.launchDetached", Json::array({spec.program, spec.arguments}));
  std::lock_guard lock(mutex_);
  // Only `started` decides here; an outcome that started but has a nonzero status still counts as
  // a successful launch.
  if (!outcome_.started) return outcome_.startError;
  return std::nullopt;
}

void FakeProcessRunner::setOutcome(ProcessOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = std::move(outcome);
}

}  // namespace kestrune::platform
