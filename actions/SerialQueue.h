#pragma once
// A named worker thread that runs jobs one after another in the order they were added.
// The queue owns its thread: destroying the queue stops and joins it, so a job never
// outlives the object that queued it nor what that object's jobs use.
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace kestrune::actions {

class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  // Jobs not yet started are dropped; a job that is running is waited for. While it is
  // waited for, platform::workerStopping() is true on its thread, and a wait of the job
  // for the main thread (platform::runOnMain) gives up, since the main thread may be the
  // one waiting here.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(std::function<void()> job);
  const std::string& label() const { return label_; }

 private:
  struct State;
  std::string label_;
  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace kestrune::actions
