#pragma once
// A job that repeats at an interval and may come a little late: while other work wakes
// the program often enough (the live readings, with an iPad connected), the job runs on
// the first of those wake-ups once it is due, and its own timer, set at the end of the
// lateness allowed, only catches it should they stop. Otherwise it runs on time.
#include <QTimer>

#include <chrono>
#include <functional>

namespace kestrune::services {

// How late the minute's re-reads (calendar, to-dos, the agents' usage) may come.
inline constexpr std::chrono::milliseconds minuteLateness{6000};

class RidingTimer {
 public:
  // Main thread only.
  RidingTimer(std::chrono::milliseconds interval, std::chrono::milliseconds lateness, std::function<void()> job);
  RidingTimer(const RidingTimer&) = delete;
  RidingTimer& operator=(const RidingTimer&) = delete;

  // The first run is one interval from now.
  void start();
  void stop();
  bool isActive() const { return active_; }
  // The program is awake anyway: a due job runs now.
  void awake();
  // Whether wake-ups come often enough for the job to wait for one.
  void setCarried(bool carried);

 private:
  void run();
  void arm();

  std::chrono::milliseconds interval_, lateness_;
  std::function<void()> job_;
  QTimer net_;
  bool active_ = false;
  bool carried_ = false;
  std::chrono::steady_clock::time_point dueAt_;
};

}  // namespace kestrune::services
