#include <gtest/gtest.h>

#include <string>

#include "actions/MacroStep.h"
#include "actions/MacroSteps.h"
#include "testing/FakeClock.h"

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

const std::vector<Action> fiveSteps = {
    step("app", "Zoom", 1.0), step("hotkey", "cmd+s", 0.5), step("volume", "40"),
    step("sound", "pause"),   step("hotkey", "ctrl+cmd+q"),
};

TEST(MacroSteps, LoopStopsAtLockFailureOrCutWait) {
  struct Case {
    const char* name;
    std::string failingType;  // the step type whose runner fails with "no"
    int lockedFromStep;       // the lock answers true once this many steps ran (0: never)
    bool waitsPass;
    Log ran;
    std::vector<int> progress;
    std::vector<double> waits;
    MacroOutcome outcome;
  };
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
  const std::vector<Case> cases = {
      {{5, std::nullopt}, 5, 6},  {{0, std::nullopt}, 0, 1},  {{0, "locked"}, 5, 1},
      {{1, "failed at 2"}, 5, 1}, {{2, "failed at 3"}, 5, 2}, {{4, "after 4"}, 5, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(finalReportStep(c.outcome, c.total), c.step);

  // A wait of 0, a negative or a missing wait goes straight on.
  int waited = 0;
  auto outcome = runMacroSteps(
      {step("a", "", 0.0), step("b", "", -1.0), step("c", "")}, [](const Action&) { return std::nullopt; },
      [&](double) { return ++waited, false; }, nullptr, nullptr);
  EXPECT_EQ(outcome, (MacroOutcome{3, std::nullopt}));
  EXPECT_EQ(waited, 0);
}

TEST(MacroSteps, SendsKeysAndVolumeValues) {
  EXPECT_TRUE(macroSendsKeys(fiveSteps));
  EXPECT_TRUE(macroSendsKeys({step("app", "Mail"), step("media", "mute")}));
  EXPECT_FALSE(macroSendsKeys({step("app", "Mail"), step("volume", "10")}));
  EXPECT_FALSE(macroSendsKeys({}));

  struct Case {
    std::string value;
    std::optional<int> level;
  };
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
    int sleepsAtNap;      // the nap in which the machine sleeps a minute (0: never)
    bool result;
    int naps;
  };
  const std::vector<Case> cases = {
      {"whole wait", 1.0, 0, 0, true, 10},
      {"locked", 10.0, 3, 0, false, 3},
      {"slept", 10.0, 0, 4, false, 4},
      {"nothing to wait", 0.0, 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    kestrune::platform::FakeClock clock;
    int naps = 0;
    bool result = waitAwake([&] { return c.lockedAfterNaps > 0 && naps >= c.lockedAfterNaps; }, c.seconds, clock,
                            [&](double s) {
                              ++naps;
                              clock.advance(naps == c.sleepsAtNap ? 60.0 : s);
                            });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(naps, c.naps) << c.name;
  }
}

struct FakeStepServices : MacroStepServices {
  Log calls;
  bool succeeds = true;
  bool frontmost = false;
  std::optional<std::string> systemAnswer;
  bool openApp(const std::string& name) override { return note("open " + name); }
  bool openURL(const std::string& address) override { return note("url " + address); }
  bool isFrontmost() override { return frontmost; }
  void postHotkey(std::uint16_t code, kestrune::EventFlags flags) override {
    calls.push_back("key " + std::to_string(code) + " " + std::to_string(flags));
  }
  void postMediaKey(int code) override { calls.push_back("media " + std::to_string(code)); }
  bool runShortcut(const std::string& name, const LockCheck&) override { return note("shortcut " + name); }
  void pauseAllPlayers() override { calls.push_back("pause"); }
  void setOutputMute(bool muted) override { calls.push_back(muted ? "mute" : "unmute"); }
  void setOutputVolume(double level) override { calls.push_back("volume " + std::to_string(level)); }
  std::optional<std::string> runSystemAction(const std::string& value) override {
    calls.push_back("system " + value);
    return systemAnswer;
  }
  bool note(const std::string& call) {
    calls.push_back(call);
    return succeeds;
  }
};

TEST(MacroSteps, EachStepTypeRunsItsServiceAndNamesItsFailure) {
  struct Case {
    Action step;
    bool succeeds;
    bool frontmost;
    bool locked;
    std::optional<std::string> error;
    Log calls;
  };
  const std::vector<Case> cases = {
      {step("app", "Zoom"), true, false, false, std::nullopt, {"open Zoom"}},
      {step("app", "Nope"), false, false, false, "Couldn't open Nope.", {"open Nope"}},
      {step("url", "https://a.example/x"), true, false, false, std::nullopt, {"url https://a.example/x"}},
      {step("url", "HTTPS://A.example"), true, false, false, std::nullopt, {"url HTTPS://A.example"}},
      {step("url", "https://a.example"), false, false, false, "Couldn't open the address.", {"url https://a.example"}},
      {step("url", "ftp://a.example"), true, false, false, "That isn't a web address.", {}},
      {step("url", "file:///etc/passwd"), true, false, false, "That isn't a web address.", {}},
      {step("url", "not an address"), true, false, false, "That isn't a web address.", {}},
      {step("url", ""), true, false, false, "That isn't a web address.", {}},
      {step("hotkey", "cmd+shift+4"),
       true,
       false,
       false,
       std::nullopt,
       {"key 21 " + std::to_string(0x100000 | 0x20000)}},
      {step("hotkey", "cmd+s"), true, true, false, "Kestrune was in front, so the keys were not sent.", {}},
      {step("hotkey", "nonsense"), true, false, false, "Kestrune doesn't understand that shortcut.", {}},
      {step("media", "mute"), true, false, false, std::nullopt, {"media 7"}},
      {step("media", "louder"), true, false, false, "Unknown media key.", {}},
      {step("shortcut", "Focus"), true, false, false, std::nullopt, {"shortcut Focus"}},
      {step("shortcut", "Focus"),
       false,
       false,
       false,
       "The Shortcut “Focus” didn't run. Check its name in the Shortcuts app.",
       {"shortcut Focus"}},
      {step("shortcut", "Focus"),
       false,
       false,
       true,
       "The Mac was locked or asleep, so the Shortcut was stopped.",
       {"shortcut Focus"}},
      {step("sound", "pause"), true, false, false, std::nullopt, {"pause"}},
      {step("sound", "mute"), true, false, false, std::nullopt, {"mute"}},
      {step("sound", "unmute"), true, false, false, std::nullopt, {"unmute"}},
      {step("sound", "louder"), true, false, false, "Unknown sound step.", {}},
      {step("volume", "+40"), true, false, false, std::nullopt, {"volume 0.400000"}},
      {step("volume", "101"), true, false, false, "Volume is 0 to 100.", {}},
      {step("system", "sleep"), true, false, false, std::nullopt, {"system sleep"}},
      {step("menu", "Safari"), true, false, false, "That step can't run.", {}},
      {step("macro", ""), true, false, false, "That step can't run.", {}},
  };
  for (const auto& c : cases) {
    FakeStepServices services;
    services.succeeds = c.succeeds;
    services.frontmost = c.frontmost;
    bool locked = c.locked;
    EXPECT_EQ(runMacroStep(
                  c.step, [&] { return locked; }, services),
              c.error)
        << c.step.type << " " << c.step.value;
    EXPECT_EQ(services.calls, c.calls) << c.step.type << " " << c.step.value;
  }
  FakeStepServices services;
  services.systemAnswer = "Unknown system action.";
  EXPECT_EQ(runMacroStep(step("system", "bogus"), nullptr, services), "Unknown system action.");
}

}  // namespace
