#pragma once
// Child processes in memory: every start is reported ("ProcessRunner.run
// ["/usr/bin/x",["a"]]") and answered with a settable outcome; nothing is started.
// Thread-safe.
#include <mutex>

#include "platform/ProcessRunner.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeProcessRunner : public ProcessRunner {
 public:
  explicit FakeProcessRunner(CallSink sink = nullptr);
  ProcessOutcome run(const ProcessSpec& spec) override;
  // Fails with the outcome's start error when the outcome says it did not start.
  std::optional<std::string> launchDetached(const ProcessSpec& spec) override;

  // What every start gives from now on; by default started with status 0.
  void setOutcome(ProcessOutcome outcome);

 private:
  CallSink sink_;
  std::mutex mutex_;
  ProcessOutcome outcome_;
};

}  // namespace kestrune::platform
