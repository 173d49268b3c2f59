#pragma once
// Reaching the main thread (the Qt event loop of the application object) from worker
// threads: a job run there and waited for, or posted without waiting; and jobs started
// on Qt's global thread pool.
#include <atomic>
#include <functional>

namespace kestrune::platform {

// Runs the job on the main thread and returns once it ran. On the main thread it runs
// at once. When the application is closing down, or the owner of the calling worker is
// stopping it (workerStopping), the job is dropped instead, so a worker never waits for
// an event loop that has stopped or for a main thread that waits for the worker.
void runOnMain(const std::function<void()>& job);
// Queues the job for the main thread and returns at once.
void postToMain(std::function<void()> job);
// Starts the job on Qt's global thread pool.
void runInPool(std::function<void()> job);
// Waits until every job started with runInPool has finished, running the main thread's
// queued jobs meanwhile (a pool job may be waiting for one). Main thread; the program
// calls it once, after its event loop ended and before the services go.
void finishPoolJobs();

// A worker thread tells which flag its owner raises to stop it (none: not a worker);
// workerStopping() reads the calling thread's flag. Long waits of a job check it, so
// that the owner's join is not held up by a wait for something that cannot come.
void setWorkerStopFlag(const std::atomic<bool>* flag);
bool workerStopping();

}  // namespace kestrune::platform
