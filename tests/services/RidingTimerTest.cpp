// The minute's jobs: on their own timer while nothing else wakes the program, on its
// other wake-ups once due while those come, and never twice for one interval.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "services/RidingTimer.h"
#include "tests/QtWait.h"
#include "tests/TestSupport.h"

namespace kestrune::services {
namespace {

using namespace std::chrono;
using kestrune::testing::spinUntil;

class RidingTimerTest : public ::testing::Test {
 protected:
  // Lets time pass without running the timers.
  static void pass(milliseconds how_long) { std::this_thread::sleep_for(how_long); }

  int argc = 0;
  QCoreApplication app{argc, nullptr};
  int runs = 0;
  steady_clock::time_point ranAt;
  RidingTimer timer{milliseconds(200), seconds(30), [this] {
                      ++runs;
                      ranAt = steady_clock::now();
                    }};
};

TEST_F(RidingTimerTest, OnItsOwnItRunsOnTime) {
  const auto started = steady_clock::now();
  timer.start();
  ASSERT_TRUE(spinUntil([&] { return runs == 1; }));
  EXPECT_GE(ranAt - started, milliseconds(200));
  EXPECT_TRUE(timer.isActive());
  timer.stop();
  QCoreApplication::processEvents();
  pass(milliseconds(250));
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);
}

TEST_F(RidingTimerTest, CarriedItRunsOnAWakeUpOnceDue) {
  timer.setCarried(true);
  timer.start();
  // Not due: a wake-up runs nothing.
  timer.awake();
  EXPECT_EQ(runs, 0);
  // Due: the next wake-up runs it, and the one after that finds it run.
  pass(milliseconds(210));
  timer.awake();
  timer.awake();
  EXPECT_EQ(runs, 1);
  // No longer carried, it runs on time again rather than at the end of its half a
  // minute's lateness.
  timer.setCarried(false);
  const auto uncarried = steady_clock::now();
  ASSERT_TRUE(spinUntil([&] { return runs == 2; }));
  EXPECT_GE(ranAt - uncarried, milliseconds(150));
}

TEST_F(RidingTimerTest, CarriedWithoutWakeUpsItsOwnTimerRunsItLate) {
  int lateRuns = 0;
  RidingTimer late{milliseconds(200), milliseconds(1500), [&] { ++lateRuns; }};
  late.setCarried(true);
  const auto started = steady_clock::now();
  late.start();
  ASSERT_TRUE(spinUntil([&] { return lateRuns == 1; }));
  // At the end of the lateness, less a second.
  EXPECT_GE(steady_clock::now() - started, milliseconds(700));
}

}  // namespace
}  // namespace kestrune::services
