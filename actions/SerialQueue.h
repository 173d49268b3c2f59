#pragma once
// A named worker thread that runs jobs one after another in the order they were added.
#include <functional>
#include <memory>
#include <string>

namespace kestrune::actions {

class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  // Jobs not yet started are dropped; a job that is running finishes on its own (the
  // thread is let go, so a job waiting for the caller's thread cannot deadlock here).
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  void async(std::function<void()> job);
  const std::string& label() const { return label_; }

 private:
  struct State;
  std::string label_;
  std::shared_ptr<State> state_;
};

}  // namespace kestrune::actions
