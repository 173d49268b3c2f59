/*
 * Hands work between threads: a blocking hop to the Qt application's thread, a queued one that
 * returns at once, and the global thread pool.
 */
#include "services/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrune::services {

namespace {

// A hop in flight: the worker waits for `done`; once it gave up, the job must not run.
struct Hop {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool abandoned = false;
};

}  // namespace

void runOnMain(const std::function<void()>& job) {
  auto* app = QCoreApplication::instance();
  // On the application's own thread, waiting for a queued call would block the loop that has to
  // run it.
  if (!app || QThread::currentThread() == app->thread()) {
    job();
    return;
  }
  auto hop = std::make_shared<Hop>();
  QMetaObject::invokeMethod(
      app,
      [hop, &job] {
        // Held throughout the job, so the waiter cannot give up midway and leave the `job`
        // reference dangling.
        std::lock_guard lock(hop->mutex);
        if (hop->abandoned) return;
        job();
        hop->done = true;
        hop->changed.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(hop->mutex);
  while (!hop->done) {
    // Wakes every 50 ms because a closing application may never run the queued call.
    if (hop->changed.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout &&
        QCoreApplication::closingDown()) {
      hop->abandoned = true;
      return;
    }
  }
}

void postToMain(std::function<void()> job) {
  // Without an application the job is dropped.
  if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

void runInPool(std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); }

}  // namespace kestrune::services
