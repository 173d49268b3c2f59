#include "actions/SerialQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kestrune::actions {

struct SerialQueue::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool stopping = false;
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
  std::thread worker([state = state_, name = label_.substr(0, 15)] {
    pthread_setname_np(pthread_self(), name.c_str());
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
        if (state->stopping) return;
        job = std::move(state->jobs.front());
        state->jobs.pop_front();
      }
      try {
        job();
      } catch (...) {
        // A failing job must not take the queue down with it.
      }
    }
  });
  worker.detach();
}

SerialQueue::~SerialQueue() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
  state_->jobs.clear();
  state_->wake.notify_all();
}

void SerialQueue::async(std::function<void()> job) {
  std::lock_guard lock(state_->mutex);
  state_->jobs.push_back(std::move(job));
  state_->wake.notify_one();
}

}  // namespace kestrune::actions
