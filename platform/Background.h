#pragma once
// Work that blocks (another application's menus, a child process) runs on Qt's global
// thread pool; its result comes back to the main thread with a queued call. The work
// gets only copied values; the result handler checks for itself that its objects still
// exist.
#include <functional>
#include <memory>
#include <utility>

#include "platform/MainThread.h"

namespace kestrune {

template <typename Result>
void runInBackground(std::function<Result()> work, std::function<void(Result)> done) {
  platform::runInPool([work = std::move(work), done = std::move(done)]() mutable {
    auto result = std::make_shared<Result>(work());
    platform::postToMain([done = std::move(done), result] { done(std::move(*result)); });
  });
}

}  // namespace kestrune
