#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kestrune::platform {

namespace {

// A hop in flight: the worker waits for `done`; once it gave up, the job must not run.
struct Hop {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  bool abandoned = false;
};

// Jobs cross threads through Qt's event queue and thread pool, ordered by Qt's own locks,
// which thread checkers cannot see (Qt is not built for them). Each hand-off also passes
// through this mutex: the sender holds it while Qt takes the job, the receiver takes it
// before the job runs. That costs one uncontended lock and makes the order the locks give
// visible to ThreadSanitizer, so a race it reports in our code is a real one.
std::mutex handoff;

thread_local const std::atomic<bool>* stopFlag = nullptr;

void received() { std::lock_guard lock(handoff); }

// A job as Qt carries it. Qt may also destroy a queued job without running it (its
// receiver's events removed, the program ending); the job's captures are then freed on
// the receiving thread without passing `handoff`. The release made when the job is handed
// over and the acquire made before its captures are freed keep that order visible too,
// without a lock that a Qt lock could be waited on under.
template <typename Job>
class Sent {
 public:
  explicit Sent(Job job) : job_(std::move(job)) { handed_.store(true, std::memory_order_release); }
  Sent(Sent&& other) noexcept : job_(std::move(other.job_)) { handed_.store(true, std::memory_order_release); }
  Sent(const Sent&) = delete;
  Sent& operator=(const Sent&) = delete;
  Sent& operator=(Sent&&) = delete;
  ~Sent() { (void)handed_.load(std::memory_order_acquire); }
  void operator()() { job_(); }

 private:
  std::atomic<bool> handed_{false};
  Job job_;
};

}  // namespace

void runOnMain(const std::function<void()>& job) {
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    job();
    return;
  }
  auto hop = std::make_shared<Hop>();
  std::unique_lock sending(handoff);
  QMetaObject::invokeMethod(app, Sent([hop, &job] {
                              received();
                              std::lock_guard lock(hop->mutex);
                              if (hop->abandoned) return;
                              job();
                              hop->done = true;
                              hop->changed.notify_all();
                            }),
                            Qt::QueuedConnection);
  sending.unlock();
  std::unique_lock lock(hop->mutex);
  while (!hop->done) {
    if (hop->changed.wait_for(lock, std::chrono::milliseconds(20)) == std::cv_status::timeout &&
        (QCoreApplication::closingDown() || workerStopping())) {
      hop->abandoned = true;
      return;
    }
  }
}

void postToMain(std::function<void()> job) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  std::lock_guard sending(handoff);
  QMetaObject::invokeMethod(app, Sent([job = std::move(job)] {
                              received();
                              job();
                            }),
                            Qt::QueuedConnection);
}

void runInPool(std::function<void()> job) {
  std::lock_guard sending(handoff);
  QThreadPool::globalInstance()->start([job = std::move(job)] {
    received();
    job();
  });
}

void finishPoolJobs() {
  auto* pool = QThreadPool::globalInstance();
  while (!pool->waitForDone(20)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Their answers, queued meanwhile, find their receivers gone or still there.
  QCoreApplication::processEvents();
}

void setWorkerStopFlag(const std::atomic<bool>* flag) { stopFlag = flag; }

bool workerStopping() { return stopFlag != nullptr && stopFlag->load(); }

}  // namespace kestrune::platform
