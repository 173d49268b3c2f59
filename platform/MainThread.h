#pragma once
// Reaching the main thread (the Qt event loop of the application object) from worker
// threads: a job run there and waited for, or posted without waiting; and jobs started
// on Qt's global thread pool.
#include <functional>

namespace kestrune::platform {

// Runs the job on the main thread and returns once it ran. On the main thread it runs
// at once. When the application is closing down the job is dropped instead, so a worker
// never waits for an event loop that has stopped.
void runOnMain(const std::function<void()>& job);
// Queues the job for the main thread and returns at once.
void postToMain(std::function<void()> job);
// Starts the job on Qt's global thread pool.
void runInPool(std::function<void()> job);

}  // namespace kestrune::platform
