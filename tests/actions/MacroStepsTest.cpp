/*
 * Checks the pieces a macro run is made of: the step loop, the number its last report carries, the
 * rules for keys and volume values, the wait that notices lock and sleep, and what a single step
 * does to the desktop. The loop gets lambdas that record its calls, and waitAwake gets a fake
 * clock that moves on only when its nap callback is called. Single steps run over a FakeDesktop
 * whose recorder notes the calls by name and arguments, so a step refused early shows as an empty
 * list.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/MacroStep.h"
#include "actions/MacroSteps.h"
#include "testing/FakeClock.h"
#include "testing/FakeDesktop.h"

#include <unistd.h>

using namespace kestrune::actions;
using kestrune::Action;
using Log = std::vector<std::string>;

namespace {

Action step(std::string type, std::string value, std::optional<double> wait = std::nullopt) {
  Action a;
  a.type = std::move(type);
  a.value = std::move(value);
  a.wait = wait;
  return a;
}

// Only the first two steps carry a wait, so a full run waits 1.0 and then 0.5. The type hotkey
// comes twice; a case that makes it fail stops at the first one, which is step 2.
const std::vector<Action> fiveSteps = {
    step("app", "Zoom", 1.0), step("hotkey", "cmd+s", 0.5), step("volume", "40"),
    step("sound", "pause"),   step("hotkey", "ctrl+cmd+q"),
};

TEST(MacroSteps, LoopStopsAtLockFailureOrCutWait) {
  struct Case {
    const char* name;
    std::string failingType;  // the step type whose runner fails with "no"
    // A negative number means locked from the outset, before a step has run.
    int lockedFromStep;       // the lock answers true once this many steps ran (0: never)
    bool waitsPass;
    Log ran;
    std::vector<int> progress;
    std::vector<double> waits;
    MacroOutcome outcome;
  };
  // The outcome holds the number of completed steps, then the error. A failing step 2 has already
  // been announced, so progress is 1, 2 while the outcome counts 1. A lock found before step 3
  // comes after the wait of step 2, so both waits are listed but 3 is not announced. A wait cut
  // short comes after its step was done, so step 1 counts and the text says "after step 1".
  const std::vector<Case> cases = {
      {"all run",
       "",
       0,
       true,
       {"app:Zoom", "hotkey:cmd+s", "volume:40", "sound:pause", "hotkey:ctrl+cmd+q"},
       {1, 2, 3, 4, 5},
       {1.0, 0.5},
       {5, std::nullopt}},
      {"step 2 fails", "hotkey", 0, true, {"app:Zoom", "hotkey:cmd+s"}, {1, 2}, {1.0}, {1, "Step 2 (Press ⌘S): no"}},
      {"locked before step 3",
       "",
       2,
       true,
       {"app:Zoom", "hotkey:cmd+s"},
       {1, 2},
       {1.0, 0.5},
       {2, "The Mac was locked or asleep, so the macro stopped before step 3."}},
      {"locked before step 1",
       "",
       -1,
       true,
       {},
       {},
       {},
       {0, "The Mac was locked or asleep, so the macro stopped before step 1."}},
      {"wait cut short",
       "",
       0,
       false,
       {"app:Zoom"},
       {1},
       {1.0},
       {1, "The Mac was locked or asleep, so the macro stopped after step 1."}},
  };
  for (const auto& c : cases) {
    Log ran;
    std::vector<int> progress;
    std::vector<double> waits;
    auto outcome = runMacroSteps(
        fiveSteps,
        [&](const Action& s) -> std::optional<std::string> {
          // Noted before the failure is decided, so the failing step is the last entry in ran.
          ran.push_back(s.type + ":" + s.value);
          EXPECT_FALSE(s.wait || s.path || s.steps) << "a step runs as type and value alone";
          if (s.type == c.failingType) return "no";
          return std::nullopt;
        },
        [&](double seconds) {
          waits.push_back(seconds);
          return c.waitsPass;
        },
        [&] { return c.lockedFromStep < 0 || (c.lockedFromStep > 0 && (int)ran.size() >= c.lockedFromStep); },
        [&](int n) { progress.push_back(n); });
    EXPECT_EQ(ran, c.ran) << c.name;
    EXPECT_EQ(progress, c.progress) << c.name;
    EXPECT_EQ(waits, c.waits) << c.name;
    EXPECT_EQ(outcome, c.outcome) << c.name;
  }
}

TEST(MacroSteps, FinalReportStepAndZeroWaits) {
  struct Case {
    MacroOutcome outcome;
    int total;
    int step;
  };
  // Without an error the result is one past the completed steps, so 5 of 5 gives 6 and an empty
  // macro gives 1. With an error it is the number of completed steps, raised to 1 when there are
  // none, so a macro stopped before its first step gives 1 and one that failed at step 3 gives 2.
  const std::vector<Case> cases = {
      {{5, std::nullopt}, 5, 6},  {{0, std::nullopt}, 0, 1},  {{0, "locked"}, 5, 1},
      {{1, "failed at 2"}, 5, 1}, {{2, "failed at 3"}, 5, 2}, {{4, "after 4"}, 5, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(finalReportStep(c.outcome, c.total), c.step);

  // A wait of 0, a negative or a missing wait goes straight on.
  int waited = 0;
  // The wait callback would cut the macro short if it were called, so three completed steps also
  // show that it was not. The lock question and the progress callback are null here: the loop has
  // to run without them.
  auto outcome = runMacroSteps(
      {step("a", "", 0.0), step("b", "", -1.0), step("c", "")}, [](const Action&) { return std::nullopt; },
      [&](double) { return ++waited, false; }, nullptr, nullptr);
  EXPECT_EQ(outcome, (MacroOutcome{3, std::nullopt}));
  EXPECT_EQ(waited, 0);
}

TEST(MacroSteps, SendsKeysAndVolumeValues) {
  EXPECT_TRUE(macroSendsKeys(fiveSteps));
  // A media step counts as sending keys just as a hotkey does, while a volume step goes through
  // the audio devices and needs no key permission.
  EXPECT_TRUE(macroSendsKeys({step("app", "Mail"), step("media", "mute")}));
  EXPECT_FALSE(macroSendsKeys({step("app", "Mail"), step("volume", "10")}));
  EXPECT_FALSE(macroSendsKeys({}));

  struct Case {
    std::string value;
    std::optional<int> level;
  };
  // The whole text has to be a number from 0 to 100 with at most one sign, so a space, a percent
  // sign or a decimal point refuses it. The size is judged by value and not by length: 26 digits
  // that are mostly leading zeros still give 50, while 23 nines are refused and must not overflow
  // into a valid level.
  const std::vector<Case> cases = {
      {"40", 40},
      {"+40", 40},
      {"0", 0},
      {"-0", 0},
      {"100", 100},
      {"007", 7},
      {"101", std::nullopt},
      {"-5", std::nullopt},
      {"40%", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {" 40", std::nullopt},
      {"4.0", std::nullopt},
      {"++4", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"00000000000000000000000050", 50},
  };
  for (const auto& c : cases) EXPECT_EQ(parseVolumeStep(c.value), c.level) << c.value;
}

TEST(MacroSteps, WaitAwakeWatchesLockAndSleep) {
  struct Case {
    const char* name;
    double seconds;
    int lockedAfterNaps;  // 0: never
    int sleepsAtNap;      // the nap after which the machine sleeps (0: never)
    double slept;         // for that long
    double napTakes;      // how long each nap really takes awake
    bool result;
    int naps;
  };
  // Ten naps of 0.1 fill a wait of 1.0. A short sleep is tolerated and counts towards the wait:
  // four naps and 0.55 asleep make 0.95 of 2.0, and the 1.05 left takes 11 more naps, 15 in all.
  // Two seconds asleep end the wait at that nap. Naps of 6.0 spent awake are no sleep, however
  // long, so two of them complete a wait of 10.0.
  const std::vector<Case> cases = {
      {"whole wait", 1.0, 0, 0, 0, 0.1, true, 10},
      {"locked", 10.0, 3, 0, 0, 0.1, false, 3},
      {"slept a minute", 10.0, 0, 4, 60.0, 0.1, false, 4},
      {"slept two seconds", 10.0, 0, 4, 2.0, 0.1, false, 4},
      {"slept a moment", 2.0, 0, 4, 0.55, 0.1, true, 15},
      // A busy machine that holds the thread up for seconds is awake all along.
      {"held up, awake", 10.0, 0, 0, 0, 6.0, true, 2},
      {"nothing to wait", 0.0, 0, 0, 0, 0.1, true, 0},
  };
  for (const auto& c : cases) {
    kestrune::platform::FakeClock clock;
    int naps = 0;
    // The nap callback ignores the length it is asked for and moves the clock by the case's own
    // figure, which is how a nap can overrun. The lock question counts finished naps, so a lock
    // after 3 naps is noticed before a fourth.
    bool result = waitAwake([&] { return c.lockedAfterNaps > 0 && naps >= c.lockedAfterNaps; }, c.seconds, clock,
                            [&](double) {
                              ++naps;
                              clock.advance(c.napTakes);
                              // The sleep is added after the awake part of the same nap, so
                              // waitAwake meets both when it next reads the clock.
                              if (naps == c.sleepsAtNap) clock.sleep(c.slept);
                            });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(naps, c.naps) << c.name;
  }
}

// One step over a fake desktop: its error and the calls that reached the desktop.
struct StepRun {
  std::optional<std::string> error;
  Log calls;
};

// Runs one step over a fresh desktop, so no state carries over between cases. When succeeds is
// false both the launcher and the process runner are set to fail, and the step's type decides
// which of the two matters.
StepRun runStep(const Action& action, bool succeeds, bool frontmost, bool locked) {
  StepRun run;
  kestrune::platform::FakeDesktop desktop(
      [&](const std::string& name, const kestrune::Json& args) { run.calls.push_back(name + " " + args.dump()); });
  if (succeeds) {
    desktop.launcher.setInstalled({"Zoom", "Nope"});
  } else {
    desktop.launcher.setOpenError("refused");
    // The tool did start but ended with status 1, which is a different failure from one that could
    // not be started.
    kestrune::platform::ProcessOutcome failed;
    failed.started = true;
    failed.status = 1;
    desktop.processes.setOutcome(failed);
  }
  if (frontmost) {
    // The front application gets this process's own pid, so the program itself appears to be in
    // front and a hotkey would land in its own window.
    kestrune::platform::RunningApp self;
    self.localizedName = "Kestrune";
    self.pid = static_cast<std::int64_t>(::getpid());
    desktop.workspace.front = self;
  }
  auto platform = desktop.platform();
  ActionMemory memory(desktop.session);
  run.error = runMacroStep(
      action, [&] { return locked; }, platform, memory);
  return run;
}

TEST(MacroSteps, EachStepTypeRunsItsServiceAndNamesItsFailure) {
  struct Case {
    Action step;
    bool succeeds;
    bool frontmost;
    bool locked;
    std::optional<std::string> error;
    Log calls;
  };
  const std::string shortcut = R"(ProcessRunner.run ["/usr/bin/shortcuts",["run","Focus"]])";
  // Rows with no calls are refused before a service is reached: a scheme other than http or https,
  // an unknown name, a volume of 101, or a type that is no step, such as menu or macro. The scheme
  // is matched without regard to case, and the address is passed on as written. For cmd+shift+4
  // the two modifier flags combine to 0x120000, which the recorder prints in decimal as 1179648.
  // The same failed Shortcut gives a different text when the lock question answers true.
  const std::vector<Case> cases = {
      {step("app", "Zoom"), true, false, false, std::nullopt, {R"(Launcher.launchApp ["Zoom"])"}},
      {step("app", "Nope"), false, false, false, "Couldn't open Nope.", {R"(Launcher.launchApp ["Nope"])"}},
      {step("url", "https://a.example/x"),
       true,
       false,
       false,
       std::nullopt,
       {R"(Launcher.openURL ["https://a.example/x"])"}},
      {step("url", "HTTPS://A.example"),
       true,
       false,
       false,
       std::nullopt,
       {R"(Launcher.openURL ["HTTPS://A.example"])"}},
      {step("url", "https://a.example"),
       false,
       false,
       false,
       "Couldn't open the address.",
       {R"(Launcher.openURL ["https://a.example"])"}},
      {step("url", "ftp://a.example"), true, false, false, "That isn't a web address.", {}},
      {step("url", "file:///etc/passwd"), true, false, false, "That isn't a web address.", {}},
      {step("url", "not an address"), true, false, false, "That isn't a web address.", {}},
      {step("url", ""), true, false, false, "That isn't a web address.", {}},
      {step("hotkey", "cmd+shift+4"),
       true,
       false,
       false,
       std::nullopt,
       {"KeyPoster.postHotkey [21," + std::to_string(0x100000 | 0x20000) + "]"}},
      {step("hotkey", "cmd+s"), true, true, false, "Kestrune was in front, so the keys were not sent.", {}},
      {step("hotkey", "nonsense"), true, false, false, "Kestrune doesn't understand that shortcut.", {}},
      {step("media", "mute"), true, false, false, std::nullopt, {"KeyPoster.postMediaKey [7]"}},
      {step("media", "louder"), true, false, false, "Unknown media key.", {}},
      {step("shortcut", "Focus"), true, false, false, std::nullopt, {shortcut}},
      {step("shortcut", "Focus"),
       false,
       false,
       false,
       "The Shortcut “Focus” didn't run. Check its name in the Shortcuts app.",
       {shortcut}},
      {step("shortcut", "Focus"),
       false,
       false,
       true,
       "The Mac was locked or asleep, so the Shortcut was stopped.",
       {shortcut}},
      {step("sound", "pause"), true, false, false, std::nullopt, {"MediaPlayers.pauseAll []"}},
      {step("sound", "mute"), true, false, false, std::nullopt, {R"(AudioDevices.setMuted ["output",true])"}},
      {step("sound", "unmute"), true, false, false, std::nullopt, {R"(AudioDevices.setMuted ["output",false])"}},
      {step("sound", "louder"), true, false, false, "Unknown sound step.", {}},
      {step("volume", "+40"), true, false, false, std::nullopt, {R"(AudioDevices.setVolume ["output",0.4])"}},
      {step("volume", "101"), true, false, false, "Volume is 0 to 100.", {}},
      {step("system", "sleep"), true, false, false, std::nullopt, {"Session.suspend []"}},
      {step("system", "bogus"), true, false, false, "Unknown system action.", {}},
      {step("menu", "Safari"), true, false, false, "That step can't run.", {}},
      {step("macro", ""), true, false, false, "That step can't run.", {}},
  };
  for (const auto& c : cases) {
    auto run = runStep(c.step, c.succeeds, c.frontmost, c.locked);
    EXPECT_EQ(run.error, c.error) << c.step.type << " " << c.step.value;
    EXPECT_EQ(run.calls, c.calls) << c.step.type << " " << c.step.value;
  }
}

// The Shortcut tool is stopped when the lock question answers true, and given the time
// limit of its step.
TEST(MacroSteps, ShortcutStepHandsItsLimitAndLockQuestionToTheRunner) {
  // Keeps the spec it was handed instead of starting a process, so the test can look at the limit
  // and call the stop question itself.
  struct Recording : kestrune::platform::ProcessRunner {
    kestrune::platform::ProcessSpec seen;
    kestrune::platform::ProcessOutcome run(const kestrune::platform::ProcessSpec& spec) override {
      seen = spec;
      return {};
    }
    std::optional<std::string> launchDetached(const kestrune::platform::ProcessSpec&) override { return {}; }
  };
  Recording recording;
  kestrune::platform::FakeDesktop desktop(nullptr);
  auto base = desktop.platform();
  // The services come from the fake desktop, except that processes is the recorder. It is read
  // after the step has run, so it has to outlive the platform.
  ActionPlatform platform{.keys = base.keys,
                          .launcher = base.launcher,
                          .audio = base.audio,
                          .players = base.players,
                          .session = base.session,
                          .appearance = base.appearance,
                          .workspace = base.workspace,
                          .menus = base.menus,
                          .processes = recording,
                          .runOnMain = nullptr,
                          .runInBackground = nullptr};
  ActionMemory memory(desktop.session);
  int asked = 0;
  runMacroStep(
      step("shortcut", "Focus"), [&] { return ++asked > 0; }, platform, memory);
  EXPECT_EQ(recording.seen.timeLimit, shortcutStepLimitSeconds);
  // An assertion and not an expectation, because calling an empty std::function below would throw.
  ASSERT_TRUE(recording.seen.shouldStop);
  // The step may have asked about the lock while it ran, so the count starts again. One call of
  // shouldStop must then ask exactly once and hand back the true answer.
  asked = 0;
  EXPECT_TRUE(recording.seen.shouldStop());
  EXPECT_EQ(asked, 1);
}

}  // namespace
