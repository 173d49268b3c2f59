// The hand-off between worker threads and the main thread. Under ThreadSanitizer these
// tests also hold the hand-off to being visible to it: Qt's own locks are not.
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/QtApp.h"

namespace kestrune::platform {
namespace {

using kestrune::test::app;

TEST(MainThreadTest, WorkersReachTheMainThreadInOrder) {
  QThread* main = app().thread();
  std::vector<int> order;  // touched on the main thread only
  std::atomic<bool> waited{false};
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i)
      postToMain([&order, i, main] {
        EXPECT_EQ(QThread::currentThread(), main);
        order.push_back(i);
      });
    // Waits for its job, which comes after the posted ones.
    runOnMain([&] { order.push_back(3); });
    waited = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return waited.load(); }, 5000));
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));

  // On the main thread itself it runs at once.
  bool ran = false;
  runOnMain([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// A queued job that never runs (its receiver's events removed) is freed on the main
// thread, with nothing else between the two threads.
TEST(MainThreadTest, AJobDroppedUnrunIsFreedCleanly) {
  app();
  auto captured = std::make_shared<std::string>("written by the worker");
  std::weak_ptr<std::string> watch = captured;
  std::thread worker([captured = std::move(captured)]() mutable {
    postToMain([captured = std::move(captured)] { ADD_FAILURE() << "a dropped job ran: " << *captured; });
  });
  // No join yet: joining would order the two threads by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  QCoreApplication::removePostedEvents(&app());
  QCoreApplication::processEvents();
  worker.join();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace kestrune::platform
