/*
 * Repeats a job from two triggers, a call to awake once the job is due and the object's own timer,
 * which both end in run.
 */
#include "services/RidingTimer.h"

#include <algorithm>
#include <cstdint>

namespace kestrune::services {

RidingTimer::RidingTimer(std::chrono::milliseconds interval, std::chrono::milliseconds lateness,
                         std::function<void()> job)
    : interval_(interval), lateness_(lateness), job_(std::move(job)) {
  net_.setSingleShot(true);
  net_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&net_, &QTimer::timeout, [this] { run(); });
}

void RidingTimer::start() {
  active_ = true;
  dueAt_ = std::chrono::steady_clock::now() + interval_;
  arm();
}

void RidingTimer::stop() {
  active_ = false;
  net_.stop();
}

void RidingTimer::awake() {
  if (active_ && std::chrono::steady_clock::now() >= dueAt_) run();
}

void RidingTimer::setCarried(bool carried) {
  if (carried == carried_) return;
  carried_ = carried;
  if (active_) arm();
}

void RidingTimer::run() {
  // Counted from this run, not from the old due time, so a late run moves the following ones.
  // Arming comes before the job, so a job that calls stop stays stopped.
  dueAt_ = std::chrono::steady_clock::now() + interval_;
  arm();
  job_();
}

void RidingTimer::arm() {
  using namespace std::chrono;
  // Carried, the net waits for the end of the lateness, short of a second to spare.
  const auto at = carried_ ? dueAt_ + lateness_ - std::min(lateness_, milliseconds(1000)) : dueAt_;
  // With a lateness of 6000 ms the carried net fires 5000 ms after the due time. Rounding up keeps
  // it from firing early, and a time already past gives 0.
  net_.start(static_cast<int>(std::max<std::int64_t>(0, ceil<milliseconds>(at - steady_clock::now()).count())));
}

}  // namespace kestrune::services
