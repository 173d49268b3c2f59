// The serial queue owns its worker: destroying it waits for the job that runs, drops the
// ones that wait, and does not hang on a job that waits for the main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "actions/SerialQueue.h"
#include "platform/MainThread.h"

namespace kestrune::actions {
namespace {

using namespace std::chrono_literals;

// Waits (with a generous deadline) until the condition holds.
bool waitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  return condition();
}
bool waitFor(const std::atomic<bool>& flag) {
  return waitUntil([&] { return flag.load(); });
}

TEST(SerialQueue, DestroyingItWaitsForTheRunningJobAndDropsTheRest) {
  std::atomic<bool> started = false, stopSeen = false, later = false;
  // What the job uses lives exactly as long as its owner, like a service's backends.
  auto used = std::make_unique<int>(0);
  {
    SerialQueue queue("test.queue");
    queue.async([&, p = used.get()] {
      started = true;
      // Runs on while the owner is being destroyed.
      stopSeen = waitUntil([] { return platform::workerStopping(); });
      *p += 1;
    });
    queue.async([&] { later = true; });
    ASSERT_TRUE(waitFor(started));
  }
  EXPECT_EQ(*used, 1);
  EXPECT_TRUE(stopSeen);
  EXPECT_FALSE(later);
  used.reset();
}

TEST(SerialQueue, AJobWaitingForTheMainThreadDoesNotHoldUpItsOwner) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  std::atomic<bool> started = false, ranOnMain = false, returned = false;
  {
    SerialQueue queue("test.queue");
    queue.async([&] {
      started = true;
      platform::runOnMain([&] { ranOnMain = true; });
      returned = true;
    });
    ASSERT_TRUE(waitFor(started));
    // The main thread destroys the queue without running its events: the job's wait
    // gives up instead of waiting for this thread.
  }
  EXPECT_TRUE(returned);
  QCoreApplication::processEvents();
  EXPECT_FALSE(ranOnMain);
}

TEST(SerialQueue, JobsRunInOrderOnOneThread) {
  std::vector<int> order;
  std::atomic<bool> done = false;
  std::thread::id first, second;
  {
    SerialQueue queue("test.queue");
    queue.async([&] {
      first = std::this_thread::get_id();
      order.push_back(1);
    });
    queue.async([&] {
      second = std::this_thread::get_id();
      order.push_back(2);
      done = true;
    });
    ASSERT_TRUE(waitFor(done));
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(first, second);
  EXPECT_NE(first, std::this_thread::get_id());
}

}  // namespace
}  // namespace kestrune::actions
