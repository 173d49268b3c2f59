/*
 * Runs one action at a time through runAction against a fake desktop and compares two records: the
 * service calls that reached the fakes and the lines sent to the log sink. The table expects a
 * started action to leave calls and no line, and an unknown type or unreadable key to leave one
 * line and no call. Some refusals leave neither, such as a file URL or a menu action without a
 * path. The log sink is shared by the whole program, so each test installs its own and takes it
 * away again.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/OneShotAction.h"
#include "model/Log.h"
#include "testing/FakeDesktop.h"

using namespace kestrune::actions;
using kestrune::Action;
using kestrune::Json;
using Log = std::vector<std::string>;

namespace {

// A missing path and an empty path are different values here; the table passes both for a menu
// action and expects neither to start or log anything.
Action action(std::string type, std::string value, std::optional<std::vector<std::string>> path = std::nullopt) {
  Action a;
  a.type = std::move(type);
  a.value = std::move(value);
  a.path = std::move(path);
  return a;
}

TEST(OneShotAction, EachTypeStartsItsEffectOrLogsWhy) {
  struct Case {
    Action action;
    Log calls;
    Log log;
  };
  // The recorder writes the call's name, a space and its arguments as compact JSON, so expected
  // texts must match that form exactly, without spaces after commas.
  const std::string shortcuts = R"(ProcessRunner.launchDetached ["/usr/bin/shortcuts",["run","Focus"]])";
  // JSON prints numbers in decimal, so the hotkey's modifier mask is built as a number first:
  // 0x100000 | 0x20000 is 0x120000, which appears as 1179648.
  const std::vector<Case> cases = {
      {action("app", "Zoom"), {R"(Launcher.launchApp ["Zoom"])"}, {}},
      {action("url", "https://example.com/a"), {R"(Launcher.openURL ["https://example.com/a"])"}, {}},
      {action("url", "not a url"), {}, {}},
      {action("url", "file:///etc/passwd"), {}, {}},
      {action("hotkey", "cmd+shift+4"), {"KeyPoster.postHotkey [21," + std::to_string(0x100000 | 0x20000) + "]"}, {}},
      {action("hotkey", "cmd+%s"), {}, {"bad hotkey cmd+%s"}},
      {action("media", "mute"), {"KeyPoster.postMediaKey [7]"}, {}},
      {action("media", "louder"), {}, {"bad media key louder"}},
      {action("shortcut", "Focus"), {shortcuts}, {}},
      {action("system", "micmute"),
       {R"(AudioDevices.hasMute ["input"])", R"(AudioDevices.muted ["input"])",
        R"(AudioDevices.setMuted ["input",true])"},
       {}},
      {action("system", "keepawake"), {}, {"unknown action type system"}},
      {action("menu", "Safari", std::vector<std::string>{}), {}, {}},
      {action("menu", "Safari"), {}, {}},
      {action("macro", ""), {}, {"unknown action type macro"}},
  };
  for (const auto& c : cases) {
    Log calls;
    // The recorder holds a reference to calls, so calls is declared first and outlives the
    // desktop.
    kestrune::platform::FakeDesktop desktop(
        [&](const std::string& name, const Json& args) { calls.push_back(name + " " + args.dump()); });
    desktop.launcher.setInstalled({"Zoom"});
    auto platform = desktop.platform();
    MicrophoneSwitch microphone;
    Log lines;
    kestrune::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
    runAction(c.action, platform, microphone);
    // The sink refers to the local lines, so it must be removed before they go out of scope at the
    // end of this pass.
    kestrune::setLogSink(nullptr);
    EXPECT_EQ(calls, c.calls) << c.action.type << " " << c.action.value;
    EXPECT_EQ(lines, c.log) << c.action.type << " " << c.action.value;
  }
}

// What cannot start is logged with the reason; a menu key goes to the background.
TEST(OneShotAction, FailedStartsAreLoggedAndMenuKeysRunInTheBackground) {
  kestrune::platform::FakeDesktop desktop(nullptr);
  auto platform = desktop.platform();
  kestrune::platform::ProcessOutcome missing;
  missing.startError = "the program \"/usr/bin/shortcuts\" was not found";
  desktop.processes.setOutcome(missing);
  std::vector<std::string> background;
  // The job is counted and dropped, not run, so this test shows the handover only and not what the
  // job would do.
  platform.runInBackground = [&](std::function<void()>) { background.push_back("job"); };
  MicrophoneSwitch microphone;
  Log lines;
  kestrune::setLogSink([&](std::string_view line) { lines.emplace_back(line); });
  runAction(action("app", "Nope"), platform, microphone);
  runAction(action("shortcut", "Focus"), platform, microphone);
  runAction(action("menu", "Safari", std::vector<std::string>{"File", "New Tab"}), platform, microphone);
  kestrune::setLogSink(nullptr);
  // Only the app and the shortcut leave a line; the menu action adds none.
  EXPECT_EQ(lines, (Log{"couldn't open Nope: no installed application is called \"Nope\"",
                        "/usr/bin/shortcuts failed: the program \"/usr/bin/shortcuts\" was not found"}));
  EXPECT_EQ(background, Log{"job"});
}

}  // namespace
