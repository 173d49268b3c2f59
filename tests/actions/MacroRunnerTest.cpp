/*
 * Checks how a MacroRunner takes a macro from run() to its last progress report, with fake
 * services in place of the desktop. What the runner posts to the main thread lands in a queue that
 * the test thread drains, so a test decides when reports arrive. With the Fixture, run() comes
 * first, then finish() drains until the runner is free, and after that the steps that ran and the
 * reports made are compared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "actions/MacroRunner.h"

using namespace kestrune::actions;
using kestrune::Action;

namespace {

// The path is filled in on purpose: the fixture's runStep expects it to be gone, so a runner that
// passed the action on unchanged would fail there.
Action step(std::string type, std::string value, std::optional<double> wait = std::nullopt) {
  Action a;
  a.type = std::move(type);
  a.value = std::move(value);
  a.wait = wait;
  a.path = std::vector<std::string>{"stripped"};
  return a;
}

struct Report {
  std::string id;
  int step;
  int total;
  std::optional<std::string> error;
  bool operator==(const Report&) const = default;
};

// Stands in for the main thread: jobs posted to it run when the test drains them.
struct TestMain {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> jobs;

  void post(std::function<void()> job) {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
    posted.notify_all();
  }
  // Runs posted jobs until `done` holds (or a generous safety limit passes).
  template <class Done>
  void drainUntil(Done done) {
    // Set once, so the 30 seconds bound the whole drain and not the wait for one job.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        if (!posted.wait_until(lock, limit, [&] { return !jobs.empty(); })) {
          ADD_FAILURE() << "no report came";
          return;
        }
        // The job is moved out and run after the lock is released, because it may post again and
        // post() takes the same mutex.
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      job();
    }
  }
};

struct Fixture {
  TestMain main;
  std::vector<std::string> ran;
  bool mayPostKeys = true;
  std::vector<Report> reports;
  // Declared last, so it is released first, while the queue and the lists its callbacks reach
  // through this still exist.
  std::shared_ptr<MacroRunner> runner;

  Fixture() {
    MacroRunnerServices services;
    services.postToMain = [this](std::function<void()> job) { main.post(std::move(job)); };
    services.runOnMain = [](const std::function<void()>& job) { job(); };
    services.mayPostKeys = [this] { return mayPostKeys; };
    services.runStep = [this](const Action& s, const LockCheck&) -> std::optional<std::string> {
      EXPECT_FALSE(s.path.has_value());
      ran.push_back(s.type);
      if (s.value == "fail") return "it broke";
      return std::nullopt;
    };
    // Answers at once, so the 0.5 second wait in the cases costs no time.
    services.waitAwake = [](const LockCheck&, double) { return true; };
    runner = MacroRunner::create(services);
    runner->onProgress = [this](const std::string& id, int n, int total, const std::optional<std::string>& error) {
      reports.push_back({id, n, total, error});
    };
  }
  void finish() {
    main.drainUntil([&] { return !runner->running.has_value(); });
  }
};

TEST(MacroRunner, ReportsEachStepThenTheEnd) {
  struct Case {
    const char* name;
    std::vector<Action> steps;
    bool mayPostKeys;
    bool locked;
    std::vector<std::string> ran;
    std::vector<Report> reports;
  };
  const std::string permission = macroNeedsKeysPermissionText;
  // A good end is reported as one past the total: two steps give 1, 2 and 3 of 2, and no steps
  // give 1 of 0. A failed end repeats the number of steps completed, but at least 1, so a failure
  // in step 3 ends with 2. A missing permission is reported as 0, before a step has run.
  const std::vector<Case> cases = {
      {"two steps",
       {step("app", "Mail", 0.5), step("volume", "10")},
       false,
       false,
       {"app", "volume"},
       {{"m", 1, 2, std::nullopt}, {"m", 2, 2, std::nullopt}, {"m", 3, 2, std::nullopt}}},
      {"no steps", {}, true, false, {}, {{"m", 1, 0, std::nullopt}}},
      {"keys without permission",
       {step("app", "Mail"), step("media", "mute")},
       false,
       false,
       {},
       {{"m", 0, 2, permission}}},
      {"keys with permission",
       {step("hotkey", "cmd+s")},
       true,
       false,
       {"hotkey"},
       {{"m", 1, 1, std::nullopt}, {"m", 2, 1, std::nullopt}}},
      {"locked before step 1",
       {step("app", "Mail")},
       true,
       true,
       {},
       {{"m", 1, 1, "The Mac was locked or asleep, so the macro stopped before step 1."}}},
      {"step 3 fails",
       {step("app", "a"), step("app", "b"), step("app", "fail")},
       true,
       false,
       {"app", "app", "app"},
       {{"m", 1, 3, std::nullopt},
        {"m", 2, 3, std::nullopt},
        {"m", 3, 3, std::nullopt},
        {"m", 2, 3, "Step 3 (Open fail): it broke"}}},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.mayPostKeys = c.mayPostKeys;
    bool locked = c.locked;
    f.runner->isLocked = [&] { return locked; };
    ASSERT_TRUE(f.runner->run("m", c.steps)) << c.name;
    f.finish();
    EXPECT_EQ(f.ran, c.ran) << c.name;
    EXPECT_EQ(f.reports, c.reports) << c.name;
  }
}

TEST(MacroRunner, RefusesASecondMacroWhileOneRuns) {
  Fixture f;
  EXPECT_EQ(f.runner->queueLabel(), "kestrune.macro");
  ASSERT_TRUE(f.runner->run("a", {}));
  // Macro a has no steps, but its end is reported through the queue, which nobody has drained yet,
  // so it still counts as running however fast the worker was.
  EXPECT_FALSE(f.runner->run("b", {step("app", "x")}));
  EXPECT_EQ(f.runner->running, "a");
  f.finish();
  EXPECT_EQ(f.reports, (std::vector<Report>{{"a", 1, 0, std::nullopt}}));
  EXPECT_TRUE(f.runner->run("b", {}));  // free again once the end was reported
  f.finish();
}

TEST(MacroRunner, ReportsAfterTheRunnerIsGoneAreDropped) {
  TestMain main;
  MacroRunnerServices services;
  services.postToMain = [&](std::function<void()> job) { main.post(std::move(job)); };
  int progress = 0;
  {
    auto runner = MacroRunner::create(services);
    runner->onProgress = [&](auto&&...) { ++progress; };
    ASSERT_TRUE(runner->run("m", {}));
    // Let the report arrive in the main queue before the runner goes away.
    std::unique_lock lock(main.mutex);
    main.posted.wait_for(lock, std::chrono::seconds(30), [&] { return !main.jobs.empty(); });
  }
  bool drained = false;
  // The queue is first in, first out: once this marker has run, the report queued before it has
  // run too and had its chance to raise progress.
  main.post([&] { drained = true; });
  main.drainUntil([&] { return drained; });
  EXPECT_EQ(progress, 0);
}

}  // namespace
